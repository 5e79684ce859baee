/*
 * For a short while after a tab switch, watches for the same application bringing another of the
 * group's windows in front of the one just shown, and raises the shown one again. startEchoWatch
 * always drops the previous watch and timer. It then arms a repeating main-queue timer only when
 * activation is on and the raised window is the awake active tab with awake siblings from its app.
 * echoTick stops the watch at its deadline, after echoFixes corrections, or when the group, shown
 * tab, drag, press, group move or stall state rules it out.
 */
#include "Corvane/engine/Engine.h"

#include "platform/dispatch/Dispatch.h"

namespace corvane::app {

namespace dispatch = platform::dispatch;

void Engine::startEchoWatch(const core::Uuid& id) {
    if (echoTimer) {
        echoTimer->cancel();
        echoTimer.reset();
    }
    echoWatch.reset();
    const auto gi = groupIndex(id);
    if (activate == ax::ActivateMode::none || !gi || !switchRaised) {
        return;
    }
    const core::TabGroup& g = groups[*gi];
    const auto t = g.activeTab();
    if (!t) {
        return;
    }
    std::set<std::uint32_t> siblings;
    std::set<std::uint32_t> tabs;
    for (const auto& other : g.tabs) {
        tabs.insert(other.windowID);
        if (other.pid == t->pid && other.windowID != t->windowID && other.isAwake()) {
            siblings.insert(other.windowID);
        }
    }
    // Without an awake sibling from the same app, nothing could come forward.
    if (switchRaised->window != t->windowID || !t->isAwake() || siblings.empty()) {
        return;
    }
    echoWatch = EchoWatch{
        id, switchRaised->window, t->pid, siblings, tabs, dispatch::deadlineAfter(echoWatchLength), 0};
    echoTimer = dispatch::TimerSource::make(dispatch::mainQueue());
    std::weak_ptr<Engine> weak = weak_from_this();
    echoTimer->setHandler([weak] {
        if (auto self = weak.lock()) {
            self->echoTick();
        }
    });
    echoTimer->scheduleAfter(echoTickEvery, echoTickEvery, std::chrono::nanoseconds(0));
    echoTimer->resume();
}

void Engine::echoTick() {
    const auto stop = [this] {
        if (echoTimer) {
            echoTimer->cancel();
            echoTimer.reset();
        }
        echoWatch.reset();
    };
    if (!echoWatch) {
        stop();
        return;
    }
    auto& watch = *echoWatch;
    const auto gi = groupIndex(watch.group);
    const auto shown = gi ? groups[*gi].activeTab() : std::nullopt;
    if (dispatch::uptimeNanos() >= watch.until || watch.fixes >= echoFixes || !gi || !shown ||
        shown->windowID != watch.window || dragging || press || groupMove || isStalled(watch.pid)) {
        stop();
        return;
    }
    // Every few milliseconds: only the windows in front of the raised one, when it is on screen as an
    // ordinary window; otherwise, of the hundreds of windows, the group's.
    auto list = core::currentWindowsDownTo(watch.window);
    if (!list || list->back().layer != 0) {
        list = core::currentWindowsAmong(watch.tabs);
    }
    // The first group window at layer 0 decides. Anything other than a sibling ends the tick
    // untouched; a sibling costs one fix, re-raises the shown window and brings the bar to the
    // front.
    for (const auto& win : *list) {
        if (watch.tabs.count(win.id) == 0) {
            continue;
        }
        if (win.layer != 0) {
            continue;
        }
        if (watch.siblings.count(win.id) == 0) {
            return;
        }
        ++watch.fixes;
        bumpOurs();
        if (const auto handle = windows.find(watch.window); handle != windows.end()) {
            // A failed raise marks the app stalled and skips the bar.
            if (!handle->second.raise(activate)) {
                stall(watch.pid);
                return;
            }
        }
        if (const auto b = bar(watch.group)) {
            b->orderFront();
        }
        log("전환 직후 같은 앱이 다른 탭 창을 앞으로 올림(앱 활성화): 바로 다시 올림");
        return;
    }
}

} // namespace corvane::app
