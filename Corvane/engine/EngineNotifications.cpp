/*
 * Handles accessibility notifications for windows. Moves and resizes are ignored during a press,
 * during a drag, and while our own recent moves are in effect. A created window goes to
 * onWindowCreated. A focus change schedules a front check now and again after secondFrontCheck.
 * Other notifications count only for grouped windows. They can remove a tab, update and batch-save
 * its title, mark it minimised, wake it, start a drag, or settle the group.
 */
#include "Corvane/engine/Engine.h"

#include "core/model/SplitGeometry.h"
#include "platform/cg/Event.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>

namespace corvane::app {

namespace dispatch = platform::dispatch;

namespace {

// Titles changed within this long are saved together.
constexpr std::chrono::seconds titleSaveDelay{5};
// The second look at the front after a focus change, for applications that order their windows late.
constexpr std::chrono::milliseconds secondFrontCheck{150};
// Delay before a group settles after one of its windows was moved or resized.
constexpr std::chrono::milliseconds moveSettleDelay{250};

bool primaryButtonDown() {
    // Bit 0 of the pressed-button mask is the primary button.
    return (platform::cg::pressedMouseButtons() & 1U) != 0;
}

} // namespace

void Engine::handleAX(const std::string& name, std::int32_t pid, const platform::ax::ElementRef& element) {
    const bool moveOrResize = name == "AXWindowMoved" || name == "AXWindowResized";
    // The oursUntil check drops the events caused by the engine's own moves.
    if (moveOrResize && (press || dragging || dispatch::uptimeNanos() < oursUntil)) {
        return;
    }
    if (name == "AXWindowCreated") {
        if (const auto handle = ax::AXWindow::make(element, pid); handle && onWindowCreated) {
            onWindowCreated(*handle);
        }
        return;
    }
    if (name == "AXFocusedWindowChanged" || name == "AXMainWindowChanged") {
        scheduleFrontCheck(std::chrono::nanoseconds(0));
        later(secondFrontCheck, [](Engine& e) { e.scheduleFrontCheck(std::chrono::nanoseconds(0)); });
        return;
    }
    // A cheap check by pid before locating the element among the groups.
    const bool grouped = std::any_of(groups.begin(), groups.end(), [pid](const core::TabGroup& group) {
        return std::any_of(group.tabs.begin(), group.tabs.end(),
                           [pid](const auto& t) { return t.pid == pid; });
    });
    if (!grouped) {
        return;
    }
    const auto found = locateElement(element, pid);
    if (!found) {
        return;
    }
    const auto [g, t] = *found;
    // Copies are taken, since removeTab and the calls below change groups.
    const core::TabGroup group = groups[g];
    const core::Tab tab = group.tabs[t];
    if (name == "AXUIElementDestroyed") {
        removeTab(g, t, std::nullopt, "창 닫힘", true);
    } else if (name == "AXTitleChanged") {
        const auto handle = windows.find(tab.windowID);
        // A title that cannot be read keeps the old one: an empty title would be saved and break the hashed
        // titles that a restore matches windows on.
        const auto title = handle == windows.end() ? std::nullopt : handle->second.readTitle();
        if (!title || *title == tab.title) {
            return;
        }
        groups[g].tabs[t].title = *title;
        syncBar(group.id);
        // Only one save is pending at a time. Later title changes within titleSaveDelay ride on
        // it, and the work item resets itself so the next change schedules a new save.
        if (!titleSave) {
            titleSave = dispatch::WorkItem::make([weak = weak_from_this()] {
                if (auto self = weak.lock()) {
                    self->titleSave.reset();
                    self->save();
                }
            });
            dispatch::asyncAfter(dispatch::mainQueue(), titleSaveDelay, titleSave);
        }
    } else if (name == "AXWindowMiniaturized") {
        const auto window = tab.windowID;
        // Marks as minimised any tab with this window id.
        markResting(core::Rest::minimized,
                    [window](const core::Tab& other) { return other.windowID == window; });
    } else if (name == "AXWindowDeminiaturized") {
        if (!tab.isAwake()) {
            wake(g, t, true);
        }
    } else if (moveOrResize) {
        if (t == group.active) {
            // A shown window moving with the primary button down is taken as a user drag. Setting
            // dragging also makes later move events return early.
            if (primaryButtonDown()) {
                dragging = group.id;
                log("끌기 시작");
                followStep(group.id);
                return;
            }
        } else if (core::splitSizes(group) && group.rightIndex() == t) {
            // The right pane of a live split settles like the shown window.
        } else if (name == "AXWindowResized") {
            // A hidden tab that was resized teaches its minimum from that one window; the right
            // pane of a live split skips this.
            learnMinSize(g, {tab.windowID});
        }
        settle(group.id, true, moveSettleDelay);
    }
}

} // namespace corvane::app
