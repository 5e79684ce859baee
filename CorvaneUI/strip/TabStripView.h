#pragma once

#include "CorvaneUI/strip/FlippedView.h"
#include "CorvaneUI/strip/HoverTip.h"
#include "CorvaneUI/strip/StripButton.h"
#include "CorvaneUI/strip/TabCell.h"
#include "CorvaneUI/strip/TabItem.h"
#include "CorvaneUI/strip/WindowCandidate.h"
#include "core/model/DragPhase.h"
#include "core/model/SplitOption.h"
#include "core/model/StripGeometry.h"
#include "platform/appkit/Appearance.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Popover.h"
#include "platform/base/Geometry.h"
#include "platform/workspace/EventMonitor.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::ui {

class WindowPicker;

using core::DragPhase;

struct DisplayEntry {
    std::uint32_t id = 0;
    std::string name;
    // In the framework's bottom-left coordinates.
    Rect frame;
};

// The view filling a group's strip panel: pinned tabs at the left, the other tabs in a viewport that scrolls
// between two arrows when they do not fit, then the plus, find and update buttons. It reports what the
// user does through its callbacks; every tab index it reports is absolute (pinned tabs first) and taken
// at the moment of the call. Main thread only.
class TabStripView : public QWidget {
public:
    // A press or drag that started on the strip.
    struct Drag {
        enum class Mode { pending, reorder, detach, groupPending, group };
        // Among the unpinned tabs; -1 for the background.
        int index = -1;
        Point start;
        Point startGlobal;
        // From the pressed tab's left edge to the pointer, in content x.
        double grab = 0;
        Mode mode = Mode::pending;
        int target = -1;
        // Content x of the dragged tab's left edge.
        double x = 0;
        bool isTabDrag() const {
            return mode == Mode::pending || mode == Mode::reorder || mode == Mode::detach;
        }
        // A tab drag past its threshold: the tab follows the pointer.
        bool movesTab() const { return mode == Mode::reorder || mode == Mode::detach; }
    };

    // The height of every strip panel (QWidget::height is the view's own).
    static constexpr double stripHeight = 30;
    static double cornerRadius();
    static platform::appkit::DynamicColor barColor();

    explicit TabStripView(const Rect& frame = {0, 0, 400, stripHeight}, QWidget* parent = nullptr);
    ~TabStripView() override;

    // Callbacks, set once by the owner; one that is not set does nothing.
    std::function<void(int)> onSelect;
    std::function<void(int)> onClose;
    std::function<void(int, int)> onReorder;
    std::function<void(int, Point)> onDetach;
    std::function<void()> onUngroup;
    std::function<void()> onMinimizeGroup;
    std::function<void(int, std::optional<std::string>)> onRename;
    std::function<void(int, std::optional<core::TabColor>)> onColor;
    std::function<void(int, bool)> onPin;
    std::function<void(std::optional<int>)> onSplit;
    std::function<void(core::SplitOption)> onSplitOption;
    bool splitRows = false;
    std::function<void(std::string)> onSavePreset;
    std::function<void(std::uint32_t)> onMoveToDisplay;
    std::function<std::vector<DisplayEntry>()> displays;
    std::function<void()> onFindTabs;
    std::function<std::vector<WindowCandidate>()> candidates;
    std::function<void(std::vector<std::uint32_t>)> onAdd;
    std::function<void()> onUpdate;
    std::function<void(DragPhase, Point)> onMoveGroup;
    // Asks for a name: (title, message, value) -> the answer, none when cancelled. The name prompt unless
    // replaced.
    std::function<std::optional<std::string>(std::string, std::optional<std::string>, std::string)> askName;

    const core::TabStripMetrics metrics{};

    void update(std::vector<TabItem> items, int active);
    void setCloseDetaches(bool detaches);
    bool closeDetaches() const { return closeDetaches_; }
    void setUpdateAvailable(bool available);
    bool updateAvailable() const { return updateAvailable_; }
    void relabel();

    // The owner's group ended: callbacks are dropped, and a handler that called out stops touching the strip.
    void retire();
    bool isRetired() const { return retired_; }

    // State, for the owner and tests.
    const std::vector<TabItem>& items() const { return items_; }
    int active() const { return active_; }
    const std::vector<TabCell*>& cells() const { return cells_; }
    double scroll() const { return scroll_; }
    const core::TabStripLayout& shape() const { return shape_; }
    const std::optional<Drag>& drag() const { return drag_; }
    std::optional<std::uint32_t> hoveredID() const { return hoveredID_; }
    FlippedView& clip() const { return *clip_; }
    StripButton& leftButton() const { return *left_; }
    StripButton& rightButton() const { return *right_; }
    StripButton& plusButton() const { return *plus_; }
    StripButton& findButton() const { return *find_; }
    StripButton& updateButton() const { return *upd_; }
    HoverTip& tip() const { return *tip_; }
    platform::appkit::Panel* ghostPanel() const { return ghostPanel_.get(); }
    platform::appkit::Popover* popover() const { return popover_.get(); }

    void relayout(bool animated);
    // How many layout passes the strip has made, so that a test can tell that nothing was laid out.
    int relayouts() const { return relayouts_; }
    int pinnedCount() const;
    std::optional<int> indexOf(std::uint32_t id) const;
    void detachAtCell(int index);

    // Accessibility: the cells, hidden or not.
    std::vector<TabCell*> accessibilityTabs() const { return cells_; }

    // Input.
    std::optional<int> tabIndexAt(Point local) const;
    Point globalPointFromWindow(Point windowPoint) const;
    void endDrag();
    void cancelTabDrag();
    void detach(int index, Point global);
    std::optional<std::string> tipText(Point local) const;
    std::unique_ptr<WindowPicker> windowPicker();
    void clearHover();
    std::unique_ptr<TabCell> ghostView(int index) const;
    static std::unique_ptr<QWidget> tipView(const std::string& text);

    // The context menu for a press at a local point; none on the background or during a press.
    std::shared_ptr<platform::appkit::Menu> menuFor(Point local);
    std::vector<DisplayEntry> otherDisplays() const;

    // The buttons' actions.
    void scrollLeft();
    void scrollRight();
    void plusTapped();
    void findTapped();
    void updateTapped();
    void closeTapped(const StripButton& sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Runs a callback that may end the strip's group; false when the strip was retired meanwhile.
    template <class F, class... Args> bool callOut(const F& callback, Args&&... args);
    TabCell* makeCell(const TabItem& item);
    void selectFromCell(int index);
    void closeFromCell(int index);
    // The close button's and middle button's action: closes, or detaches when closing detaches.
    void closeOrDetach(int index);
    StripButton* makeButton(const char* symbol, double pointSize, const char* key,
                            void (TabStripView::*action)());
    double backingScale() const;
    bool animates() const;
    void layoutCells(int pinned, bool animated);
    void refreshAccessibility();
    // Marks the active cell, and both tabs of a live split when the active tab is one of them.
    void refreshActive();
    void labelCloseButton(TabCell& cell) const;

    // Input steps.
    void mouseDown(Point local, Point global);
    void mouseDragged(Point local, Point global);
    void mouseUp(Point global);
    void otherMouseDown(Point local, int button);
    void otherMouseUp(Point local, int button);
    void hoverAt(Point local);
    void showGhost(const Drag& drag, Point global);
    void installKeyMonitors();
    void tabDragStep(Point local, Point global, core::TabDragMode mode);
    // A tab's own action (close, detach) ends a tab drag first, so the drag never holds a gone tab's index.
    void endTabDragForAction();

    // Menu actions.
    void menuDetach(const platform::appkit::MenuItem& item);
    void menuClose(const platform::appkit::MenuItem& item);
    void menuRename(const platform::appkit::MenuItem& item);
    void menuColor(const platform::appkit::MenuItem& item);
    void menuPin(const platform::appkit::MenuItem& item);
    void menuSplitRows();
    void menuSplitSwap();
    void menuSplitCenter();
    void menuSplit(const platform::appkit::MenuItem& item);
    void menuMoveToDisplay(const platform::appkit::MenuItem& item);
    void menuSavePreset();
    void menuMinimizeGroup();
    void menuUngroup();
    std::function<void(const platform::appkit::MenuItem&)>
    menuAction(std::function<void(const platform::appkit::MenuItem&)> action);
    platform::appkit::MenuItem colorItem(std::uint32_t id, const TabItem& tab) const;
    platform::appkit::MenuItem splitItem(const TabItem& tab);

    int relayouts_ = 0;
    bool closeDetaches_ = false;
    bool updateAvailable_ = false;
    bool retired_ = false;
    std::vector<TabItem> items_;
    int active_ = 0;
    std::vector<TabCell*> cells_;
    double scroll_ = 0;
    std::optional<std::uint32_t> hoveredID_;
    std::optional<Drag> drag_;
    core::TabStripLayout shape_{0, 0, 0};
    FlippedView* clip_ = nullptr;
    std::unique_ptr<platform::appkit::Panel> ghostPanel_;
    std::unique_ptr<TabCell> ghostCell_;
    std::vector<platform::workspace::MonitorToken> keyMonitors_;
    std::optional<int> middleDown_;
    std::unique_ptr<platform::appkit::Popover> popover_;
    std::shared_ptr<platform::appkit::Menu> contextMenu_;
    std::unique_ptr<WindowPicker> picker_;
    StripButton* left_ = nullptr;
    StripButton* right_ = nullptr;
    StripButton* plus_ = nullptr;
    StripButton* find_ = nullptr;
    StripButton* upd_ = nullptr;
    std::shared_ptr<HoverTip> tip_ = HoverTip::make();
    // Lets handlers that called out see whether the strip still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace corvane::ui

namespace corvane::ui {

template <class F, class... Args> bool TabStripView::callOut(const F& callback, Args&&... args) {
    if (retired_) {
        return false;
    }
    if (!callback) {
        return true;
    }
    // The owner may drop the strip or replace the callback while it runs.
    const std::weak_ptr<bool> alive = alive_;
    const F held = callback;
    held(std::forward<Args>(args)...);
    return !alive.expired() && !retired_;
}

} // namespace corvane::ui
