#pragma once

#include "core/model/Tab.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The engine's side of a group's tab bar: the strip panel above the group's shown window and the skirt
// panel directly below it. The engine makes one bar per group, tells it what to show, where to stand and
// where to sit in the window order, and orders it out; how the strip draws belongs to the strip.
//
// Every call comes on the main thread. A bar may be calling out to its owner (a click, a context-menu
// command) when its group ends: the engine then orders the bar out at once and lets go of it only on a later
// turn of the main queue, so the bar never dies inside its own callback.
namespace corvane::app {

class AppInfoCache;

class TabBar {
public:
    virtual ~TabBar() = default;

    // Rebuilds one strip item per tab in tab order, `active` selected, the tabs whose windows are in
    // `paired` marked as the split pair, stacked when `rows`. With displayNow the strip is drawn at once.
    virtual void update(const std::vector<core::Tab>& tabs, int active,
                        const std::vector<std::uint32_t>& paired, bool rows, bool displayNow) = 0;
    // Puts the strip (30 points high, `width` wide) with its bottom edge at y and the skirt directly below
    // it; (x, y) is the shown window's top-left corner in window-server coordinates. Does nothing when
    // already there.
    virtual void place(double x, double y, double width) = 0;

    // The same as place while a window is dragged: a bar that can moves its panels by window-server calls
    // only, without redrawing.
    virtual void move(double x, double y, double width) { place(x, y, width); }

    // The strip panel's window number.
    virtual std::uint32_t panelNumber() const = 0;
    // The strip panel's frame in window-server coordinates.
    virtual Rect panelFrame() const = 0;
    virtual bool panelVisible() const = 0;
    // In front of its level, whether or not this application is active.
    virtual void orderFront() = 0;
    // The strip directly behind `window`, the skirt directly behind the strip, shown at once.
    virtual void orderBehind(std::uint32_t window) = 0;
    // Both panels out, each only when it is visible.
    virtual void orderOut() = 0;
};

// How the engine gets its bars, and the per-application caches it empties when an application ends.
struct TabBarFactory {
    std::function<std::shared_ptr<TabBar>()> make;
    // The icons and names the bars show; the engine makes its own when the factory has none.
    std::shared_ptr<AppInfoCache> apps;
    // Moves the strip panel known only by its window number, and its skirt, for a group frame whose top-left
    // corner is (x, y). Safe on any thread.
    std::function<void(std::uint32_t panel, double x, double y)> moveWindow;
};

} // namespace corvane::app
