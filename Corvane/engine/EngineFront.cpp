#include "Corvane/engine/Engine.h"

#include "core/log/EventLog.h"
#include "core/model/SplitGeometry.h"
#include "platform/cg/Event.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>
#include <utility>

namespace corvane::app {

namespace dispatch = platform::dispatch;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

namespace {

// While a group is dragged the front is looked at no sooner than this.
constexpr milliseconds dragFrontDelay{100};
// How long the check waits for the window server to show an activation.
constexpr milliseconds activationWait{150};
constexpr milliseconds frontPoll{1};
// A switch's raise explains a same-application window coming forward for this long.
constexpr std::uint64_t switchEchoNanos = 999'999'999;
// A covered split pane is raised only once the cover has lasted this long, and no longer than a second.
constexpr std::uint64_t coverAtLeastNanos = 149'999'999;
constexpr std::uint64_t coverAtMostNanos = 1'000'000'000;
constexpr milliseconds coverRecheck{200};
constexpr milliseconds buttonRecheck{100};

// The windows of the ordinary layer, in the list's order.
std::vector<core::Win> ordinaryOnly(std::vector<core::Win> list) {
    std::erase_if(list, [](const core::Win& win) { return win.layer != 0; });
    return list;
}

// Where each window stands in a list, looked up without walking the list: the front check asks for every
// tab of every group.
class ListPlaces {
public:
    explicit ListPlaces(const std::vector<core::Win>& list) {
        places_.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            places_.emplace_back(list[i].id, i);
        }
        std::sort(places_.begin(), places_.end());
    }
    // The first place of the window in the list.
    std::optional<std::size_t> of(std::uint32_t window) const {
        const auto at = std::lower_bound(places_.begin(), places_.end(), std::pair(window, std::size_t{0}));
        return at != places_.end() && at->first == window ? std::optional(at->second) : std::nullopt;
    }

private:
    std::vector<std::pair<std::uint32_t, std::size_t>> places_;
};

// The awake tab whose window comes first in the list (a window held by two tabs counts for the first).
std::optional<int> frontmostAwakeTab(const core::TabGroup& group, const ListPlaces& places) {
    std::optional<int> k;
    std::size_t best = 0;
    for (int i = 0; i < group.count(); ++i) {
        const auto& tab = group.tabs[static_cast<std::size_t>(i)];
        if (!tab.isAwake() || group.indexOf(tab.windowID) != i) {
            continue;
        }
        if (const auto place = places.of(tab.windowID); place && (!k || *place < best)) {
            k = i;
            best = *place;
        }
    }
    return k;
}

} // namespace

std::vector<core::Win> Engine::frontWindows() {
    return ordinaryOnly(windowList_.currentWindows());
}

std::vector<core::Win> Engine::waitForFront(std::vector<core::Win> list,
                                            const std::function<bool(const core::Win&)>& arrived,
                                            nanoseconds limit) {
    const auto own = platform::workspace::currentApplication().pid;
    const auto deadline = dispatch::deadlineAfter(limit);
    while (true) {
        const auto first =
            std::find_if(list.begin(), list.end(), [own](const core::Win& w) { return w.pid != own; });
        if ((first != list.end() && arrived(*first)) || dispatch::uptimeNanos() >= deadline) {
            return list;
        }
        dispatch::sleep(frontPoll);
        list = frontWindows();
    }
}

void Engine::scheduleFrontCheck(nanoseconds delay) {
    if (frontWork) {
        frontWork->cancel();
    }
    frontWork = dispatch::WorkItem::make([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->checkFront(false);
        }
    });
    const auto now = dispatch::uptimeNanos();
    nanoseconds d = std::max(delay, dragging ? nanoseconds(dragFrontDelay) : nanoseconds(0));
    if (oursUntil > now) {
        d = std::max(d, nanoseconds(oursUntil - now));
    }
    dispatch::asyncAfter(dispatch::mainQueue(), d, frontWork);
}

void Engine::checkFront(bool fromShown) {
    dispatch::assertMain();
    if (!fromShown && (dispatch::uptimeNanos() < oursUntil || dragging)) {
        scheduleFrontCheck(nanoseconds(0));
        return;
    }
    // One reading of the list serves the vanished windows and the front; a removal may change the list.
    auto list = windowList_.currentWindows();
    if (pruneVanished(list)) {
        list = windowList_.currentWindows();
    }
    list = ordinaryOnly(std::move(list));
    const auto own = platform::workspace::currentApplication().pid;
    const auto front = platform::workspace::frontmostApplication();
    const bool frontGrouped =
        front && front->pid != own && std::any_of(groups.begin(), groups.end(), [&](const core::TabGroup& g) {
            return std::any_of(g.tabs.begin(), g.tabs.end(),
                               [&](const auto& t) { return t.pid == front->pid; });
        });
    if (frontGrouped) {
        list = waitForFront(
            std::move(list), [&front](const core::Win& w) { return w.pid == front->pid; }, activationWait);
    }
    const ListPlaces places(list);
    // The groups as they were when the check began. Nothing before a raise or a layout changes them, so they
    // are read in place until then and copied only when one follows.
    std::vector<core::TabGroup> copy;
    const std::vector<core::TabGroup>* before = &groups;
    const auto keepBefore = [&] {
        if (before == &groups) {
            copy = groups;
            before = &copy;
        }
    };
    for (std::size_t gi = 0; gi < before->size(); ++gi) {
        const core::TabGroup& group = (*before)[gi];
        const auto id = group.id;
        const auto a = group.activeIndex();
        if (!a) {
            continue;
        }
        const core::Tab& shown = group.tabs[*a];
        const auto c = shown.windowID;
        if (shown.rest == core::Rest::fullScreen) {
            continue;
        }
        const auto k = frontmostAwakeTab(group, places);
        if (!k || (shown.isAwake() && !places.of(c))) {
            continue;
        }
        const auto right = core::splitSizes(group) ? group.rightIndex() : std::nullopt;
        if (group.tabs[*k].windowID != c && right != *k) {
            if (const auto live = groupIndex(id)) {
                const auto now = dispatch::uptimeNanos();
                if (shown.isAwake() && switchRaised && switchRaised->window == c &&
                    group.tabs[*k].pid == shown.pid && now >= switchRaised->at &&
                    now - switchRaised->at <= switchEchoNanos) {
                    keepBefore();
                    switchRaised.reset();
                    log("전환 직후 같은 앱이 탭 " + std::to_string(*k) +
                        " 창을 앞으로 올림(앱 활성화): 고른 탭 " + std::to_string(*a) + " 을 다시 올림");
                    raise(id, false);
                    continue;
                }
                log("밖에서 앞으로 온 탭 " + std::to_string(*k) + " " +
                    core::EventLog::title(group.tabs[*k].title));
                const auto pair = group.splitPair();
                int next = *k;
                bool lift = false;
                if (pair && *k == pair->left) {
                    lift = true;
                } else if (pair && *k == pair->right) {
                    next = pair->left;
                    lift = true;
                }
                keepBefore();
                groups[*live].active = next;
                save();
                layout(id, lift, 0);
                if (lift && pair && *k == pair->right) {
                    raise(id, true);
                }
                continue;
            }
        }
        // The pair check: the shown window (or the live split's right pane) is in front.
        if (!right) {
            pairFronted.erase(id);
            pairPending.erase(id);
            syncBar(id);
            continue;
        }
        std::vector<core::WindowFrame> order;
        for (const auto& win : list) {
            if (win.pid != own) {
                order.push_back({win.id, win.rect});
            }
        }
        const auto rightTab = group.tabs[*right];
        const auto behind = core::paneBehind(order, c, rightTab.windowID);
        if (!behind) {
            pairFronted.erase(id);
            pairPending.erase(id);
            syncBar(id);
            continue;
        }
        if ((platform::cg::pressedMouseButtons() & 1U) != 0) {
            scheduleFrontCheck(buttonRecheck);
            continue;
        }
        const core::Tab& fronted = *behind == c ? rightTab : shown;
        const auto now = dispatch::uptimeNanos();
        const auto pending = pairPending.find(id);
        if (pending == pairPending.end() || now - pending->second > coverAtMostNanos) {
            pairPending[id] = now;
            scheduleFrontCheck(coverRecheck);
            syncBar(id);
            continue;
        }
        if (now - pending->second <= coverAtLeastNanos) {
            scheduleFrontCheck(coverRecheck);
            syncBar(id);
            continue;
        }
        pairPending.erase(pending);
        const auto frontNow = platform::workspace::frontmostApplication();
        if (frontNow && frontNow->pid == fronted.pid && !isStalled(fronted.pid) &&
            ax::AXWindow::focusedID(fronted.pid) == fronted.windowID && pairFronted.insert(id).second) {
            keepBefore();
            log("짝의 한 칸만 앞으로 옴: 다른 칸도 올림");
            raise(id, *behind == c);
            continue;
        }
        syncBar(id);
    }
}

} // namespace corvane::app
