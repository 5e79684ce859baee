/*
 * Switching the shown tab of a group. switchTab checks the request and picks a route: full-screen
 * tabs, the tab already shown, the split's right pane, resting tabs, missing or silent windows and
 * the split pair each take a short path, and the rest go to runPlan. runPlan gets an ordered list
 * of raise, sync and size steps from core::switchPlan and runs them, placing the bar after each
 * step. It then records the new active tab, relayouts, saves and logs timings. Each path returns a
 * text saying what it did.
 */
#include "Corvane/engine/Engine.h"

#include "core/log/SlowLog.h"
#include "core/model/GroupSizes.h"
#include "core/model/SplitGeometry.h"
#include "core/model/SwitchPlan.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>
#include <cstdio>

namespace corvane::app {

namespace dispatch = platform::dispatch;

namespace {

// Returned whenever a switch is skipped because the target's application is stalled.
const std::string notAnswering = "앱이 답하지 않아 전환 안 함 (다시 답하면 묶음을 맞춤)";

// Milliseconds on the uptime clock since start, which is given in nanoseconds.
double millisSince(std::uint64_t start) {
    return static_cast<double>(dispatch::uptimeNanos() - start) / 1'000'000.0;
}

// Example: {a, b, c} with ", " gives "a, b, c"; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i ? separator : "") + parts[i];
    }
    return text;
}

template <typename Number>
std::string joinedNumbers(const std::vector<Number>& numbers, const std::string& separator) {
    std::vector<std::string> parts;
    parts.reserve(numbers.size());
    for (const auto n : numbers) {
        parts.push_back(std::to_string(n));
    }
    return joined(parts, separator);
}

// Formats one double with a printf format; output longer than 63 characters is cut.
std::string millisText(const char* format, double ms) {
    char text[64];
    std::snprintf(text, sizeof text, format, ms);
    return text;
}

} // namespace

// keyTime is an uptime in nanoseconds when present; it only reaches runPlan, which reports the
// wait between it and the switch's start.
std::string Engine::switchTab(const core::Uuid& id, int index, std::optional<std::uint64_t> keyTime) {
    dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi || !groups[*gi].isValidIndex(index)) {
        return "없는 탭";
    }
    // A copy: removeTab, layout and the other calls below may change groups, and the code keeps
    // reading the group as it was.
    const core::TabGroup g = groups[*gi];
    // o is the shown tab, or 0 when clampedActive gives none.
    const int o = g.clampedActive().value_or(0);
    const core::Tab t = g.tabs[index];
    if (isStalled(t.pid)) {
        return notAnswering;
    }
    std::string remark;
    // When any tab rests full screen, the engine first moves to the target's space with a timeout.
    // Only a switched or failed outcome is logged and added to the returned text.
    if (std::any_of(g.tabs.begin(), g.tabs.end(),
                    [](const auto& tab) { return tab.rest == core::Rest::fullScreen; })) {
        const auto start = dispatch::uptimeNanos();
        const auto moved = switchToSpace(t.windowID, spaceSwitchTimeoutSeconds);
        if (moved.kind == SpaceSwitch::Kind::switched) {
            remark = " (스페이스 바로 넘김 " + std::to_string((dispatch::uptimeNanos() - start) / 1'000'000) +
                     "ms)";
        } else if (moved.kind == SpaceSwitch::Kind::failed) {
            remark = " (바로 넘기기 실패: " + moved.text + ")";
        }
        if (!remark.empty()) {
            log("전체 화면 탭 전환" + remark);
        }
    }
    const auto handle = windows.find(t.windowID);
    // A full-screen target with a known handle is only raised, with no layout and no active-tab
    // change.
    if (t.rest == core::Rest::fullScreen && handle != windows.end()) {
        handle->second.raise(activate);
        return "전체 화면 탭: 그 스페이스로" + remark;
    }
    // Cleared on every path from here on.
    pairWasShown.erase(id);
    // Target already shown: raise the group and schedule a check, with nothing resized.
    if (index == o) {
        raise(id, false);
        scheduleSwitchCheck(id);
        return "이미 보이는 탭: 앞으로" + remark;
    }
    if (core::rightPane(g) == index) {
        raise(id, true);
        return "오른쪽 칸 탭: 앞으로";
    }
    // A resting target, or a resting shown tab, goes through wake instead of a plan.
    if (t.rest || g.tabs[o].rest) {
        wake(*gi, index, true);
        return "쉬는 탭을 깨워 보이는 탭으로" + remark;
    }
    // No handle counts as a definite false. isAlive may give none, which is read as no answer.
    const auto alive = handle == windows.end() ? std::optional(false) : handle->second.isAlive();
    // Only a definite false removes the tab.
    if (alive == false) {
        removeTab(*gi, index, std::nullopt, "전환하려던 창이 없음", true);
        return "창이 없어 탭을 뺌";
    }
    // No answer stalls the application instead of removing the tab.
    if (!alive) {
        stall(t.pid);
        return notAnswering;
    }
    // Split-pair path. Picking either pair tab sets active to the pair's left index so the pair
    // shows again. Leaving the pair from its left pane sets active to the target so it shows
    // alone. The stored split's left window is reset to the pair's left tab before layout.
    if (const auto pair = g.splitPair();
        pair && (index == pair->left || index == pair->right || o == pair->left)) {
        const bool intoPair = index == pair->left || index == pair->right;
        auto& stored = groups[*gi];
        if (stored.split) {
            stored.split->left = g.tabs[pair->left].windowID;
        }
        stored.active = intoPair ? pair->left : index;
        save();
        layout(id, true, 0);
        if (index == pair->right) {
            raise(id, true);
        }
        std::string text = intoPair ? "짝 탭으로: 다시 나란히" : "짝 밖 탭으로: 그 탭만";
        // Looked up again because layout may have changed or ended the group.
        if (const auto again = groupIndex(id)) {
            text += "\n" + describeGroup(*again);
        }
        return text;
    }
    return runPlan(*gi, index, keyTime) + remark;
}

// n is the target tab. g is a copy, so the steps run against the group as it was when the switch
// began.
std::string Engine::runPlan(int gi, int n, std::optional<std::uint64_t> keyTime) {
    const core::TabGroup g = groups[gi];
    const auto id = g.id;
    const int o = g.clampedActive().value_or(0);
    core::TabGroup g2 = g;
    g2.active = n;
    const auto sizes = core::layoutSizes(g, hiddenMode);
    // newCap is what the target actually took when last asked for its size as the shown tab; g2
    // makes n active to get that size. shownCap is the same for the tab now shown.
    const auto newCap = snappedCap(g.tabs[n].windowID, core::layoutSizes(g2, hiddenMode)[n]);
    const auto shownCap = snappedCap(g.tabs[o].windowID, sizes[o]);
    auto plan = core::switchPlan(g, n, hiddenMode, shownCap, newCap);
    // With a known target cap, every other tab's size step goes through core::fit with that cap.
    if (newCap) {
        for (auto& step : plan) {
            if (step.kind == core::Step::Kind::size && step.index != n) {
                step.size = core::fit(step.size, *newCap);
            }
        }
    }
    // expected holds the size each tab is believed to have. The shown tab gets its remembered cap,
    // and the others are fitted to shownCap when it is known. Size steps overwrite entries as they
    // run.
    std::vector<Size> expected;
    expected.reserve(sizes.size());
    for (int i = 0; i < g.count(); ++i) {
        expected.push_back(i == o     ? expectedSize(g.tabs[o].windowID, sizes[i])
                           : shownCap ? core::fit(sizes[i], *shownCap)
                                      : sizes[i]);
    }
    const double extra = barExtraWidth(g);
    const auto ids = windowIDs(g);
    std::map<std::uint32_t, Rect> pending;
    std::set<std::uint32_t> unsynced;
    std::optional<std::uint32_t> front;
    int barIndex = o;
    std::vector<std::string> parts;
    const auto start = dispatch::uptimeNanos();
    // Called before and again after the steps, so the whole run is covered.
    bumpOurs();
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const auto stepStart = dispatch::uptimeNanos();
        const auto& step = plan[k];
        // A raise is skipped for a missing handle or a stalled app, but the bar still switches to
        // that tab. A failed raise stalls the app. A success records the send time and the front
        // window the next sync waits for, plus switchRaised for the target.
        if (step.kind == core::Step::Kind::raise) {
            const auto& tab = g.tabs[step.index];
            if (const auto handle = windows.find(tab.windowID);
                handle != windows.end() && !isStalled(tab.pid)) {
                if (handle->second.raise(activate)) {
                    const auto now = dispatch::uptimeNanos();
                    sentAt[tab.windowID] = now;
                    front = tab.windowID;
                    if (step.index == n) {
                        switchRaised = Raised{tab.windowID, now};
                    }
                } else {
                    stall(tab.pid);
                }
            }
            parts.push_back("raise" + std::to_string(step.index));
            core::TabGroup shown = g;
            shown.active = step.index;
            refreshBar(id, shown);
            barIndex = step.index;
        } else if (step.kind == core::Step::Kind::sync) {
            // With sync off, continue also skips the bar placement and the timing for this step,
            // and no part is added.
            if (!useSync) {
                continue;
            }
            // Late windows are gathered in unsynced. pending and front are reset so the next sync
            // waits only for what came after.
            const auto late = waitSync(pending, front, ids);
            unsynced.insert(late.begin(), late.end());
            pending.clear();
            front.reset();
            parts.push_back(late.empty() ? "sync" : "sync 한도넘음(" + joinedNumbers(late, ",") + ")");
        } else {
            // Consecutive size steps form one batch for applySizes. k is then stepped back to the
            // last of them because the loop increments it. Example: raise, size, size, sync with k
            // = 1 takes indices 1 and 2, leaving k at 3; --k gives 2, and the loop moves on to 3.
            std::vector<std::pair<int, Size>> batch;
            while (k < plan.size() && plan[k].kind == core::Step::Kind::size) {
                batch.emplace_back(plan[k].index, plan[k].size);
                ++k;
            }
            --k;
            std::vector<std::pair<ax::AXWindow, Size>> jobs;
            std::vector<int> indices;
            // Tabs without a handle stay in indices and expected but are not written.
            for (const auto& [j, size] : batch) {
                indices.push_back(j);
                if (const auto handle = windows.find(g.tabs[j].windowID); handle != windows.end()) {
                    jobs.emplace_back(handle->second, size);
                }
            }
            const auto written = applySizes(jobs);
            for (const auto& [j, size] : batch) {
                expected[j] = size;
                const auto w = g.tabs[j].windowID;
                // Only windows that applySizes reports as written become pending for the next
                // sync. Each is expected at the anchor with its remembered cap applied.
                if (written.count(w) > 0) {
                    pending[w] = Rect(g.anchor, expectedSize(w, size));
                }
            }
            parts.push_back("size" + joinedNumbers(indices, "+"));
        }
        // After each step that is not skipped, the bar is placed at the anchor, as wide as the
        // expected size of the tab it shows plus the bar's extra width.
        if (const auto b = bar(id)) {
            b->place(g.anchor.x, g.anchor.y,
                     expectedSize(g.tabs[barIndex].windowID, expected[barIndex]).width + extra);
            b->orderFront();
        }
        // parts.back() is the part this step just pushed.
        parts.back() += millisText(" %.1fms", millisSince(stepStart));
    }
    const double stepsMs = millisSince(start);
    // Found again by id, as groups may have changed while the steps ran.
    auto current = groupIndex(id);
    if (current) {
        groups[*current].active = n;
    }
    bumpOurs();
    // Zeroed here and read by the slow log below, so it counts only relayouts from this point on.
    relayouts = 0;
    if (current) {
        fitHidden(*current);
        // A true result from learnMinSize leads to a full layout; otherwise only the bar is
        // synced.
        if (learnMinSize(*current, unsynced)) {
            layout(id, false, 0);
        } else {
            syncBar(id);
        }
    }
    scheduleSwitchCheck(id);
    startEchoWatch(id);
    save();
    // The wait runs from keyTime to start, and min turns a keyTime after start into 0. Example:
    // start at 5'000'000'000 ns and keyTime at 4'988'000'000 ns give 12 ms.
    const auto waitMs =
        keyTime ? std::optional(static_cast<double>(start - std::min(start, *keyTime)) / 1'000'000.0)
                : std::nullopt;
    const double totalMs = millisSince(start) + waitMs.value_or(0);
    const std::string steps = joined(parts, ", ");
    // Only switches that SlowLog::isSlow accepts are appended, to a file capped at maxBytes.
    if (core::SlowLog::isSlow(totalMs)) {
        core::SlowLog::append(core::SlowLog::line(dispatch::wallNow(), totalMs, stepsMs, waitMs,
                                                  g.tabs[o].bundleID, g.tabs[n].bundleID, g.count(),
                                                  relayouts, steps),
                              core::SlowLog::file(), core::SlowLog::maxBytes);
    }
    // snprintf cuts the head at 159 characters; the step list is appended whole.
    char head[160];
    std::snprintf(head, sizeof head, "전환 %d→%d %s %s 합 %.1fms: ", o, n, core::toString(hiddenMode).c_str(),
                  ax::toString(activate).c_str(), stepsMs);
    return head + steps;
}

// Queues checkAfterSwitch for this group after switchCheckDelay; it is dropped if the engine is
// gone by then.
void Engine::scheduleSwitchCheck(const core::Uuid& id) {
    later(switchCheckDelay, [id](Engine& e) { e.checkAfterSwitch(id); });
}

} // namespace corvane::app
