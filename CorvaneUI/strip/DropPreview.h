#pragma once

#include "platform/appkit/Window.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace corvane::ui {

// Draws the drop preview: a translucent blue outline with a label in a capsule.
class DropPreviewView : public QWidget {
public:
    explicit DropPreviewView(QWidget* parent = nullptr) : QWidget(parent) {}
    std::string text;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The overlay over the window or group a dragged window would join: click-through, floating, fading in
// and out, announced to accessibility clients. Main thread only.
class DropPreview : public std::enable_shared_from_this<DropPreview> {
public:
    static constexpr std::chrono::milliseconds fadeTime{120};

    static std::shared_ptr<DropPreview> make() { return std::make_shared<DropPreview>(); }
    DropPreview();
    ~DropPreview();

    // `rect` in window-server coordinates: the target window's frame or the union of the group's frames.
    void show(const Rect& rect, bool group);
    void hide();

    platform::appkit::Panel* panel() const { return panel_.get(); }
    DropPreviewView& view() const { return *view_; }
    bool shown() const { return shown_; }

private:
    void fade(double alpha);

    std::unique_ptr<platform::appkit::Panel> panel_;
    std::unique_ptr<DropPreviewView> view_;
    bool shown_ = false;
    int fades_ = 0;
};

} // namespace corvane::ui
