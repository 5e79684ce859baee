#include "core/windowserver/WindowServerView.h"

#include "platform/cg/WindowList.h"

#include <algorithm>

namespace corvane::core {

namespace {

double area(const Rect& r) {
    return r.width() * r.height();
}

bool containsRect(const Rect& outer, const Rect& inner) {
    const Rect o = outer.standardized();
    const Rect i = inner.standardized();
    return i.minX() >= o.minX() && i.minY() >= o.minY() && i.maxX() <= o.maxX() && i.maxY() <= o.maxY();
}

Rect enlarged(const Rect& r, double by) {
    const Rect s = r.standardized();
    return {s.x() - by, s.y() - by, s.width() + 2 * by, s.height() + 2 * by};
}

// The entries when the answer is an array of dictionaries only.
const platform::cf::Array* dictionaries(const std::optional<platform::cf::Array>& answer) {
    if (!answer) {
        return nullptr;
    }
    const bool allDictionaries =
        std::all_of(answer->begin(), answer->end(),
                    [](const platform::cf::Value& v) { return v.asDictionary() != nullptr; });
    return allDictionaries ? &*answer : nullptr;
}

std::optional<Rect> boundsOf(const platform::cf::Value& entry) {
    const auto* bounds = entry.find(platform::cg::windowBoundsKey);
    return bounds ? platform::cf::rectFromDictionary(*bounds) : std::nullopt;
}

} // namespace

std::optional<Win> winFromInfo(const platform::cf::Value& entry) {
    namespace cg = platform::cg;
    const auto* number = entry.find(cg::windowNumberKey);
    const auto* owner = entry.find(cg::windowOwnerPIDKey);
    const auto id = number ? number->asUInt32() : std::nullopt;
    const auto pid = owner ? owner->asInt32() : std::nullopt;
    const auto rect = boundsOf(entry);
    if (!id || !pid || !rect) {
        return std::nullopt;
    }
    Win win{*id, *pid, 0, 1.0, *rect};
    if (const auto* layer = entry.find(cg::windowLayerKey)) {
        win.layer = static_cast<int>(layer->asInt32().value_or(0));
    }
    if (const auto* alpha = entry.find(cg::windowAlphaKey)) {
        win.alpha = alpha->asDouble().value_or(1.0);
    }
    return win;
}

std::vector<Win> currentWindows() {
    namespace cg = platform::cg;
    const auto answer = cg::windowList(cg::listOnScreenOnly | cg::listExcludeDesktopElements, cg::nullWindow);
    std::vector<Win> windows;
    if (const auto* entries = dictionaries(answer)) {
        windows.reserve(entries->size());
        for (const auto& entry : *entries) {
            if (auto win = winFromInfo(entry)) {
                windows.push_back(*win);
            }
        }
    }
    return windows;
}

std::optional<WindowInfo> windowInfo(std::uint32_t window) {
    const auto answer = platform::cg::describeWindows({window});
    const auto* entries = dictionaries(answer);
    if (entries == nullptr || entries->empty()) {
        return std::nullopt;
    }
    const auto& first = entries->front();
    const auto rect = boundsOf(first);
    if (!rect) {
        return std::nullopt;
    }
    const auto* onScreen = first.find(platform::cg::windowIsOnscreenKey);
    return WindowInfo{*rect, onScreen ? onScreen->asBool().value_or(false) : false};
}

bool isRealWindowSubrole(const std::optional<std::string>& subrole, bool hasFullScreenButton) {
    if (!subrole || subrole->empty()) {
        return hasFullScreenButton;
    }
    return *subrole == "AXStandardWindow" || *subrole == "AXDialog" || *subrole == "AXSystemDialog";
}

std::optional<Win> keyWindow(const std::vector<Win>& snapshot, std::optional<std::int32_t> pid,
                             const std::function<bool(std::uint32_t)>& isTab,
                             const std::function<std::optional<bool>(const Win&)>& isReal) {
    if (!pid) {
        return std::nullopt;
    }
    std::vector<Win> candidates;
    std::copy_if(snapshot.begin(), snapshot.end(), std::back_inserter(candidates),
                 [&](const Win& w) { return w.layer == 0 && w.pid == *pid; });
    for (const Win& c : candidates) {
        if (isTab(c.id)) {
            return c;
        }
        const bool covered = std::any_of(candidates.begin(), candidates.end(), [&](const Win& o) {
            return isTab(o.id) && area(o.rect) > area(c.rect) &&
                   containsRect(enlarged(o.rect, keyWindowSlack), c.rect);
        });
        if (!covered) {
            return c;
        }
        if (c.rect.height() <= keyWindowBubbleHeight) {
            continue;
        }
        if (isReal(c).value_or(true)) {
            return c;
        }
    }
    return std::nullopt;
}

std::optional<Win> keyWindowChecked(const std::optional<Win>& candidate, const std::vector<Win>& snapshot,
                                    std::optional<std::int32_t> pid,
                                    const std::function<bool(std::uint32_t)>& isTab,
                                    const std::function<std::optional<std::uint32_t>()>& focused) {
    if (!candidate || isTab(candidate->id) || snapshot.empty()) {
        return candidate;
    }
    const bool hasGrouped = pid && std::any_of(snapshot.begin(), snapshot.end(), [&](const Win& w) {
                                return w.pid == *pid && w.layer == 0 && isTab(w.id);
                            });
    if (!hasGrouped) {
        return candidate;
    }
    const auto f = focused();
    if (!f || !isTab(*f)) {
        return candidate;
    }
    const auto it = std::find_if(snapshot.begin(), snapshot.end(), [&](const Win& w) { return w.id == *f; });
    return it != snapshot.end() ? std::optional<Win>(*it) : candidate;
}

bool isActivationEcho(const std::optional<RaisedWindow>& raised, std::uint32_t active, std::int32_t activePid,
                      std::int32_t frontPid, std::uint64_t now, std::uint64_t within) {
    return raised && raised->window == active && activePid == frontPid && now >= raised->at &&
           now - raised->at < within;
}

} // namespace corvane::core
