#pragma once

#include "platform/appkit/Window.h"

#include <QRect>

#include <functional>
#include <memory>

class QWidget;

// A popover: content in a rounded panel with an arrow, anchored at a rectangle. A transient popover
// closes when the user clicks outside it (the click still goes where it went). Main thread only.
namespace platform::appkit {

// The edge of the anchor the popover shows at, in window-server terms (y down): maxY below the rectangle,
// minY above it; the sideways edges show below. (The framework's "minimum y" edge of a status item, in its
// bottom-left coordinates, is maxY here.)
enum class RectEdge { minX, minY, maxX, maxY };
enum class PopoverBehavior { applicationDefined, transient };

// The height of the arrow between the anchor and the content.
inline constexpr double popoverArrowHeight = 9.0;

class PopoverFrame;

class Popover {
public:
    Popover();
    ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    PopoverBehavior behavior = PopoverBehavior::transient;
    std::function<void()> onDidClose;

    // Not owned: handed back (unparented) when the popover goes.
    void setContentView(QWidget* view);
    QWidget* contentView() const;

    // Shows at `rect` of `view` (view coordinates), or at a rectangle of the window server.
    void show(const QRect& rect, QWidget* view, RectEdge preferredEdge);
    void show(const Rect& anchor, RectEdge preferredEdge);
    void close();
    bool isShown() const;
    // The popover's panel (present once shown).
    Panel* window() const { return panel_.get(); }

private:
    std::unique_ptr<PopoverFrame> frame_;
    std::unique_ptr<Panel> panel_;
    std::uint64_t preview_ = 0;
};

} // namespace platform::appkit
