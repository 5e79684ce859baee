/*
 * Routes window-watch events on the main thread. Accessibility events and drags are dispatched
 * before any logging; the rest are logged, then handled by kind. appEnded removes an ended process
 * from the watcher, the stall set, the leftovers and every group. appShown wakes tabs hidden with
 * their app, fixes each woken group's active tab and relayouts it.
 */
#include "Corvane/engine/Engine.h"

#include "core/log/DebugFlag.h"
#include "core/log/EventLog.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>
#include <sstream>

namespace corvane::app {

using Kind = WindowWatch::Event::Kind;

namespace {

std::string described(const WindowWatch::Event& event) {
    std::ostringstream text;
    text << toString(event.kind);
    if (event.pid != 0) {
        text << " pid " << event.pid;
    }
    if (event.kind == Kind::mouseDown) {
        text << " " << event.point;
    }
    return text.str();
}

} // namespace

void Engine::handle(const WindowWatch::Event& event) {
    platform::dispatch::assertMain();
    if (event.kind == Kind::ax) {
        if (event.element) {
            handleAX(event.name, event.pid, *event.element);
        }
        return;
    }
    if (event.kind == Kind::mouseDragged) {
        // A drag moves the followed group only while no press is tracked.
        if (!press && dragging) {
            followStep(*dragging);
        }
        return;
    }
    if (verbose) {
        log(described(event));
    } else if (core::debugFlag()) {
        core::EventLog::write("엔진", described(event), true);
    }
    // ax and mouseDragged were handled above, and launched needs nothing beyond the log line.
    switch (event.kind) {
    case Kind::launched:
    case Kind::ax:
    case Kind::mouseDragged:
        break;
    case Kind::terminated:
        appEnded(event.pid);
        break;
    case Kind::activated:
        scheduleFrontCheck(std::chrono::nanoseconds(0));
        break;
    case Kind::hidden:
        markResting(event.pid, core::Rest::hidden);
        break;
    case Kind::shown:
        appShown(event.pid);
        break;
    case Kind::mouseDown:
        pressBegan(event.point);
        break;
    case Kind::screens:
    case Kind::wake:
        log(event.kind == Kind::screens ? "화면 구성 바뀜" : "깨어남 · 잠금 풂: 묶음을 다시 맞춤");
        // Opens the screensPeriod window now; the refit itself waits afterScreensDelay.
        screensUntil = platform::dispatch::deadlineAfter(screensPeriod);
        later(afterScreensDelay, [](Engine& e) { e.refitAfterScreens(); });
        break;
    case Kind::space:
        later(spaceCheckDelay, [](Engine& e) { e.checkSpaces(); });
        restoreLeftovers();
        break;
    case Kind::mouseUp:
        if (press) {
            pressEnded();
        } else if (dragging) {
            // A drag ends with one last follow step, then a settle that adopts the size.
            const auto id = *dragging;
            followStep(id);
            settle(id, true, dragEndSettle);
        }
        break;
    }
}

void Engine::appEnded(std::int32_t pid) {
    watch->unwatch(pid);
    stalled.erase(pid);
    apps->forget(pid);
    bool leftoversChanged = false;
    for (auto& group : leftovers) {
        leftoversChanged |=
            std::erase_if(group.tabs, [pid](const core::Tab& tab) { return tab.pid == pid; }) > 0;
    }
    // Empty leftover groups are dropped, and the state saved, only when a tab was removed.
    if (leftoversChanged) {
        std::erase_if(leftovers, [](const core::TabGroup& group) { return group.tabs.empty(); });
        save();
    }
    // Removes one tab per pass and searches again from the start, since removeTab changes groups
    // and may shift indices.
    while (true) {
        std::optional<Pair> found;
        for (std::size_t g = 0; g < groups.size() && !found; ++g) {
            const auto& tabs = groups[g].tabs;
            const auto tab =
                std::find_if(tabs.begin(), tabs.end(), [pid](const auto& t) { return t.pid == pid; });
            if (tab != tabs.end()) {
                found = Pair{static_cast<int>(g), static_cast<int>(tab - tabs.begin())};
            }
        }
        if (!found) {
            break;
        }
        removeTab(found->first, found->second, std::nullopt, "앱 꺼짐", true);
    }
    closed.forgetPid(pid);
}

void Engine::appShown(std::int32_t pid) {
    std::vector<core::Uuid> woke;
    for (auto& group : groups) {
        for (auto& tab : group.tabs) {
            // Only tabs resting because their app was hidden wake; minimised ones stay asleep.
            if (tab.pid == pid && tab.rest == core::Rest::hidden) {
                tab.rest.reset();
                log("깨움: " + core::EventLog::title(tab.title));
                // Each group is listed once, however many of its tabs woke.
                if (std::find(woke.begin(), woke.end(), group.id) == woke.end()) {
                    woke.push_back(group.id);
                }
            }
        }
    }
    if (woke.empty()) {
        return;
    }
    // Looked up by ID after all tabs woke, so the new active index sees every woken tab.
    for (const auto& id : woke) {
        if (const auto gi = groupIndex(id)) {
            groups[*gi].active = activeAfterWake(*gi);
        }
    }
    save();
    checkFront(true);
    for (const auto& id : woke) {
        layout(id, false, 0);
    }
}

} // namespace corvane::app
