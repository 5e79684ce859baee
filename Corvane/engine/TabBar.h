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

// How the engine gets its bars, and the strip's per-application caches it empties when an application ends.
struct TabBarFactory {
    std::function<std::shared_ptr<TabBar>()> make;
    // Forgets the application's icon and name.
    std::function<void(std::int32_t pid)> forgetApp;
};

} // namespace corvane::app
