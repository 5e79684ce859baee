/*
 * Puts grouped windows back at their saved frames and formats frames for the log. restoreAll finds
 * each tab's window in the caller's cache or in its application's window list, moves the saved
 * frame onto a display with onScreen and writes it with writeFrame. Tabs whose application is
 * missing, skipped or not answering, or whose window is not found, stay in the returned state;
 * restored and refused tabs drop out.
 */
#include "ax/Restore.h"

#include "core/model/ScreenPlacement.h"
#include "platform/cg/Display.h"
#include "platform/workspace/Screen.h"
#include "platform/workspace/Workspace.h"

#include <charconv>
#include <optional>

namespace corvane::ax {

namespace {

// Where a window that lies on no display goes, from the first area's top-left corner.
constexpr corvane::Point offScreenInset{40, 30};

// to_chars in fixed notation with no precision gives the shortest exact digits; .0 is appended
// when there is no point, exponent, nan or inf, so 120 becomes 120.0 and 12.5 stays.
std::string shortestDecimal(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::to_string(value);
    if (text.find_first_of(".eni") == std::string::npos) {
        text += ".0";
    }
    return text;
}

double overlapArea(const corvane::Rect& a, const corvane::Rect& b) {
    if (!a.intersects(b)) {
        return 0;
    }
    const auto i = a.intersection(b);
    return i.width() * i.height();
}

} // namespace

std::string describeFrame(const corvane::Rect& rect) {
    return "(" + shortestDecimal(rect.x()) + ", " + shortestDecimal(rect.y()) + ", " +
           shortestDecimal(rect.width()) + ", " + shortestDecimal(rect.height()) + ")";
}

corvane::Rect onScreen(const corvane::Rect& rect) {
    namespace cg = platform::cg;
    std::vector<corvane::Rect> displays;
    for (const auto display : cg::activeDisplays()) {
        displays.push_back(cg::displayBounds(display));
    }
    // Screen visible frames count y from the bottom; subtracting maxY from the main display's
    // height gives top-left y, e.g. height 1440, y 0, visible height 1415 gives y 25.
    const double mainHeight = cg::displayBounds(cg::mainDisplay()).height();
    std::vector<corvane::Rect> visible;
    for (const auto& screen : platform::workspace::screens()) {
        const auto& v = screen.visibleFrame;
        visible.push_back({v.x(), mainHeight - v.maxY(), v.width(), v.height()});
    }
    auto areas = core::usableAreas(displays, visible);
    if (areas.empty()) {
        return rect;
    }
    for (auto& area : areas) {
        area.size.height -= 1;
    }
    corvane::Rect best = areas.front();
    // The strict comparison keeps the earlier area on ties, so a frame touching no area leaves
    // best at the first one.
    for (std::size_t i = 1; i < areas.size(); ++i) {
        if (overlapArea(areas[i], rect) > overlapArea(best, rect)) {
            best = areas[i];
        }
    }
    if (best.intersects(rect)) {
        return core::fitInside(rect, best);
    }
    // A frame on no display keeps its size, goes to the first area's top-left corner moved by
    // offScreenInset, and is then fitted inside that area.
    const auto& first = areas.front();
    return core::fitInside({{first.minX() + offScreenInset.x, first.minY() + offScreenInset.y}, rect.size},
                           first);
}

core::SavedState restoreAll(const core::SavedState& state, const std::map<std::uint32_t, AXWindow>& cache,
                            std::set<std::int32_t> skip, std::vector<std::string>& log,
                            std::set<std::int32_t>* unanswered) {
    const auto noAnswer = [unanswered](std::int32_t pid) {
        if (unanswered) {
            unanswered->insert(pid);
        }
    };
    // Each pid's window list is fetched once per call however many tabs it has; an unanswering
    // application is stored as an empty list, so its later tabs fall to not found.
    std::map<std::int32_t, std::vector<AXWindow>> lists;
    const auto handleFor = [&](const core::Tab& tab) -> std::optional<AXWindow> {
        if (const auto cached = cache.find(tab.windowID); cached != cache.end()) {
            return cached->second;
        }
        auto listed = lists.find(tab.pid);
        if (listed == lists.end()) {
            auto windows = AXWindow::list(tab.pid);
            if (!windows) {
                noAnswer(tab.pid);
            }
            listed = lists.emplace(tab.pid, windows.value_or(std::vector<AXWindow>{})).first;
        }
        for (const auto& window : listed->second) {
            if (window.id == tab.windowID) {
                return window;
            }
        }
        return std::nullopt;
    };

    core::SavedState result(state.zarnPID, {});
    for (const auto& group : state.groups) {
        core::TabGroup kept = group;
        kept.tabs.clear();
        for (const auto& tab : group.tabs) {
            const std::string w = std::to_string(tab.windowID) + " " + tab.bundleID;
            const auto app = platform::workspace::runningApplication(tab.pid);
            // A skipped pid keeps its tab before any accessibility call, and tabs that mayRestore
            // refuses are dropped without a window lookup.
            if (skip.count(tab.pid) > 0) {
                log.push_back("답 없는 앱이라 남김 " + w);
                kept.tabs.push_back(tab);
            } else if (!app || app->terminated) {
                log.push_back("못 찾음(앱 없음) " + w);
                kept.tabs.push_back(tab);
            } else if (!core::mayRestore(tab, app->bundleID.value_or(""))) {
                log.push_back("건너뜀(다른 앱 · 묶지 않는 앱) " + w);
            } else if (const auto handle = handleFor(tab); !handle) {
                log.push_back("못 찾음 " + w);
                kept.tabs.push_back(tab);
            } else {
                const corvane::Rect target = onScreen(tab.original);
                // A failed write adds the pid to the local copy of skip, so that application's
                // remaining tabs are kept without another write attempt.
                if (!AXWindow::reached(handle->writeFrame(target))) {
                    skip.insert(tab.pid);
                    noAnswer(tab.pid);
                    log.push_back("못 옮김(앱이 답하지 않음 · 권한 없음) " + w);
                    kept.tabs.push_back(tab);
                } else {
                    log.push_back("되돌림 " + w + " → " + describeFrame(target));
                }
            }
        }
        if (!kept.tabs.empty()) {
            result.groups.push_back(kept);
        }
    }
    return result;
}

} // namespace corvane::ax
