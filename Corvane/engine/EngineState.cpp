/*
 * Engine bookkeeping that the other engine files build on. It covers construction with a window
 * watch, saving state, a capped in-memory event list that is mirrored to the event log, the set of
 * stalled applications, and lookups of groups and windows. It also holds remembered size caps from
 * snapped resizes and deferred main-queue work. Lookups are linear scans over groups, and the
 * indices they return hold only until groups changes. Both the watch handler and later hold the
 * engine weakly, so queued work does nothing once the engine is gone.
 */
#include "Corvane/engine/Engine.h"

#include "core/log/DebugFlag.h"
#include "core/log/EventLog.h"
#include "core/log/TimeStamp.h"
#include "core/store/SavedState.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"
#include "platform/workspace/Workspace.h"

#include <cmath>

namespace corvane::app {

namespace dispatch = platform::dispatch;

namespace {

// Category under which log writes each event to the event log.
constexpr std::string_view category = "엔진";
// Time format put in front of each in-memory event line.
constexpr std::string_view eventTimePattern = "HH:mm:ss.SSS";
// A remembered request matches a new one within this much per component.
constexpr double snapTolerance = 0.5;

} // namespace

// The handler captures a weak pointer so the watch, which the engine owns, does not keep the
// engine alive. start comes after the handler is set, so events from the start reach handle.
std::shared_ptr<Engine> Engine::make(TabBarFactory bars) {
    std::shared_ptr<Engine> engine(new Engine(std::move(bars)));
    std::weak_ptr<Engine> weak = engine;
    engine->watch->handler = [weak](const WindowWatch::Event& event) {
        if (auto self = weak.lock()) {
            self->handle(event);
        }
    };
    engine->watch->start();
    return engine;
}

// apps falls back to an engine-owned cache when the factory supplies none.
Engine::Engine(TabBarFactory bars)
    : watch(WindowWatch::make()), apps(bars.apps ? bars.apps : std::make_shared<AppInfoCache>()),
      barFactory_(std::move(bars)) {}

// A failed write is reported to the system log and swallowed. onSave runs after every attempt,
// failed or not.
void Engine::save() {
    try {
        stateFile.save(core::SavedState::file(), platform::workspace::currentApplication().pid, groups,
                       leftovers);
    } catch (const std::exception& error) {
        platform::system::log(std::string("Corvane: 상태 저장 실패 ") + error.what());
    }
    if (onSave) {
        onSave();
    }
}

// Keeps at most eventLines timestamped lines, dropping the oldest first. The event-log copy gets
// the text without the time prefix.
void Engine::log(const std::string& text) {
    events.push_back(core::formatTime(dispatch::wallNow(), eventTimePattern) + " " + text);
    while (events.size() > eventLines) {
        events.pop_front();
    }
    core::EventLog::write(category, text, core::debugFlag());
}

std::shared_ptr<TabBar> Engine::bar(const core::Uuid& id) const {
    const auto found = bars.find(id);
    return found == bars.end() ? nullptr : found->second;
}

bool Engine::isStalled(std::int32_t pid) const {
    return stalled.count(pid) > 0;
}

void Engine::markStalled(std::int32_t pid) {
    // An application that has quit never answers again: marking it would only start a useless probe.
    if (const auto app = platform::workspace::runningApplication(pid); !app || app->terminated) {
        return;
    }
    stall(pid);
}

// Only the first marking of a pid logs and starts a probe; calls while it is already stalled do
// nothing. Unlike markStalled, it does not check whether the application still runs.
void Engine::stall(std::int32_t pid) {
    if (!stalled.insert(pid).second) {
        return;
    }
    log("앱 " + std::to_string(pid) + " 이 답하지 않음: 다시 답할 때까지 건너뜀");
    probeStalled(pid);
}

void Engine::stallAll(const std::vector<std::int32_t>& pids) {
    for (const auto pid : pids) {
        stall(pid);
    }
}

// Position of the group with this id in groups, or none; it holds only until groups changes.
std::optional<int> Engine::groupIndex(const core::Uuid& id) const {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// The first group holding the window wins; the pair is (group index, tab index).
std::optional<Engine::Pair> Engine::locateWindow(std::uint32_t window) const {
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (const auto t = groups[g].indexOf(window)) {
            return Pair{static_cast<int>(g), *t};
        }
    }
    return std::nullopt;
}

// Tries the element's own window number first. When that fails or is 0, it finds the window handle
// with the same pid and element and locates by that handle's window number.
std::optional<Engine::Pair> Engine::locateElement(const platform::ax::ElementRef& element,
                                                  std::int32_t pid) const {
    const auto [error, number] = platform::ax::windowNumber(element);
    if (error == platform::ax::success && number != 0) {
        if (auto found = locateWindow(number)) {
            return found;
        }
    }
    for (const auto& [window, handle] : windows) {
        if (handle.pid == pid && handle.element == element) {
            return locateWindow(window);
        }
    }
    return std::nullopt;
}

// Window ids of every tab in the list, with duplicates merged.
std::set<std::uint32_t> Engine::windowsOf(const std::vector<core::TabGroup>& list) {
    std::set<std::uint32_t> found;
    for (const auto& group : list) {
        for (const auto& tab : group.tabs) {
            found.insert(tab.windowID);
        }
    }
    return found;
}

std::set<std::uint32_t> Engine::leftoverWindows() const {
    return windowsOf(leftovers);
}

// Returns the size a window actually took when it was last asked for about the same size. Example:
// asked 800×600 and got 780×600. A new want of 800.3×599.8 is within 0.5 on both axes and gives
// 780×600, while 801×600 gives none.
std::optional<Size> Engine::snappedCap(std::uint32_t window, Size want) const {
    const auto found = snapped.find(window);
    if (found == snapped.end()) {
        return std::nullopt;
    }
    const auto& asked = found->second.asked;
    if (std::abs(asked.width - want.width) < snapTolerance &&
        std::abs(asked.height - want.height) < snapTolerance) {
        return found->second.got;
    }
    return std::nullopt;
}

// Without a matching remembered cap, the window is expected to take what is asked.
Size Engine::expectedSize(std::uint32_t window, Size want) const {
    return snappedCap(window, want).value_or(want);
}

// Pushes oursUntil to echoPeriod from now, keeping it if it already lies later.
void Engine::bumpOurs() {
    oursUntil = std::max(oursUntil, dispatch::deadlineAfter(echoPeriod));
}

// Runs fn on the main queue after delay, and only if the engine still exists then.
void Engine::later(std::chrono::nanoseconds delay, std::function<void(Engine&)> fn) {
    std::weak_ptr<Engine> weak = weak_from_this();
    dispatch::asyncAfter(dispatch::mainQueue(), delay, [weak, fn = std::move(fn)] {
        if (auto self = weak.lock()) {
            fn(*self);
        }
    });
}

// Current rects of the group's windows as the window list reports them; windows it does not report
// are absent from the map.
std::map<std::uint32_t, Rect> Engine::snapshotRects(const core::TabGroup& group) {
    std::map<std::uint32_t, Rect> rects;
    const auto ids = windowIDs(group);
    for (const auto& win : windowList_.currentWindowsAmong({ids.begin(), ids.end()})) {
        rects.emplace(win.id, win.rect);
    }
    return rects;
}

std::vector<std::uint32_t> Engine::windowIDs(const core::TabGroup& group) {
    std::vector<std::uint32_t> ids;
    for (const auto& tab : group.tabs) {
        ids.push_back(tab.windowID);
    }
    return ids;
}

} // namespace corvane::app
