/*
 * Reads the window server's lists and descriptions of windows through the cg wrappers, turns their
 * dictionaries into Win and WindowInfo values, and holds the pure rules for choosing a key window
 * and recognizing the echo of a raise. Every query first rejects an answer that is not entirely
 * dictionaries, then decodes entries with winFromInfo, dropping those without a number, owner or
 * bounds. keyWindow and keyWindowChecked take a snapshot and callbacks for grouping, realness and
 * focus, so they make no window server requests of their own.
 */
#include "core/windowserver/WindowServerView.h"

#include "platform/cg/WindowList.h"

#include <algorithm>

namespace corvane::core {

namespace {

double area(const Rect& r) {
    return r.width() * r.height();
}

// Both rectangles are standardized first, so negative sizes compare correctly; shared edges count
// as contained.
bool containsRect(const Rect& outer, const Rect& inner) {
    const Rect o = outer.standardized();
    const Rect i = inner.standardized();
    return i.minX() >= o.minX() && i.minY() >= o.minY() && i.maxX() <= o.maxX() && i.maxY() <= o.maxY();
}

// Grows every side: (10, 10, 100, 50) enlarged by 4 becomes (6, 6, 108, 58).
Rect enlarged(const Rect& r, double by) {
    const Rect s = r.standardized();
    return {s.x() - by, s.y() - by, s.width() + 2 * by, s.height() + 2 * by};
}

// The entries when the answer is an array of dictionaries only.
const platform::cf::Array* dictionaries(const std::optional<platform::cf::Array>& answer) {
    if (!answer) {
        return nullptr;
    }
    // An empty array passes, since all_of holds for no elements.
    const bool allDictionaries =
        std::all_of(answer->begin(), answer->end(),
                    [](const platform::cf::Value& v) { return v.asDictionary() != nullptr; });
    // Points into the caller's optional, so it is valid only while that answer lives.
    return allDictionaries ? &*answer : nullptr;
}

std::optional<std::uint32_t> windowNumberOf(const platform::cf::Value& entry) {
    const auto* number = entry.find(platform::cg::windowNumberKey);
    return number ? number->asUInt32() : std::nullopt;
}

std::optional<Rect> boundsOf(const platform::cf::Value& entry) {
    const auto* bounds = entry.find(platform::cg::windowBoundsKey);
    return bounds ? platform::cf::rectFromDictionary(*bounds) : std::nullopt;
}

} // namespace

std::optional<Win> winFromInfo(const platform::cf::Value& entry) {
    namespace cg = platform::cg;
    const auto* dictionary = entry.asDictionary();
    if (!dictionary) {
        return std::nullopt;
    }
    // One pass over the entry rather than a lookup per key: lists of hundreds of windows are read often.
    const platform::cf::Value* number = nullptr;
    const platform::cf::Value* owner = nullptr;
    const platform::cf::Value* bounds = nullptr;
    const platform::cf::Value* layer = nullptr;
    const platform::cf::Value* alpha = nullptr;
    for (const auto& [key, value] : *dictionary) {
        if (key == cg::windowNumberKey) {
            number = &value;
        } else if (key == cg::windowOwnerPIDKey) {
            owner = &value;
        } else if (key == cg::windowBoundsKey) {
            bounds = &value;
        } else if (key == cg::windowLayerKey) {
            layer = &value;
        } else if (key == cg::windowAlphaKey) {
            alpha = &value;
        }
    }
    const auto id = number ? number->asUInt32() : std::nullopt;
    const auto pid = owner ? owner->asInt32() : std::nullopt;
    const auto rect = bounds ? platform::cf::rectFromDictionary(*bounds) : std::nullopt;
    // Number, owner and bounds are required; layer and alpha fall back to 0 and 1.0 when missing
    // or not numbers.
    if (!id || !pid || !rect) {
        return std::nullopt;
    }
    Win win{*id, *pid, 0, 1.0, *rect};
    if (layer) {
        win.layer = static_cast<int>(layer->asInt32().value_or(0));
    }
    if (alpha) {
        win.alpha = alpha->asDouble().value_or(1.0);
    }
    return win;
}

std::optional<platform::cf::Array> onScreenEntries() {
    namespace cg = platform::cg;
    auto answer = cg::windowList(cg::listOnScreenOnly | cg::listExcludeDesktopElements, cg::nullWindow);
    // The check is only for shape: the whole optional array is handed on.
    if (!dictionaries(answer)) {
        return std::nullopt;
    }
    return answer;
}

std::vector<Win> currentWindows() {
    std::vector<Win> windows;
    if (const auto entries = onScreenEntries()) {
        windows.reserve(entries->size());
        for (const auto& entry : *entries) {
            if (auto win = winFromInfo(entry)) {
                windows.push_back(*win);
            }
        }
    }
    return windows;
}

std::vector<Win> currentWindowsAmong(const std::set<std::uint32_t>& windows) {
    std::vector<Win> found;
    if (const auto entries = onScreenEntries()) {
        for (const auto& entry : *entries) {
            // Reads only the number before decoding, so windows outside the set are skipped
            // without reading their other keys.
            const auto number = windowNumberOf(entry);
            if (!number || !windows.contains(*number)) {
                continue;
            }
            if (auto win = winFromInfo(entry)) {
                found.push_back(*win);
            }
        }
    }
    return found;
}

std::optional<std::vector<Win>> currentWindowsDownTo(std::uint32_t window) {
    namespace cg = platform::cg;
    const auto answer = cg::windowList(
        cg::listOnScreenAboveWindow | cg::listIncludingWindow | cg::listExcludeDesktopElements, window);
    const auto* entries = dictionaries(answer);
    if (entries == nullptr) {
        return std::nullopt;
    }
    std::vector<Win> windows;
    windows.reserve(entries->size());
    for (const auto& entry : *entries) {
        if (auto win = winFromInfo(entry)) {
            windows.push_back(*win);
        }
    }
    // The list runs front to back and includes `window` last; if `window` was not decodable, or
    // the list does not end with it, there is no result.
    if (windows.empty() || windows.back().id != window) {
        return std::nullopt;
    }
    return windows;
}

std::optional<WindowInfo> windowInfo(std::uint32_t window) {
    // Only the first described entry is read.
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
    // A missing or non-boolean on-screen flag counts as off screen.
    return WindowInfo{*rect, onScreen ? onScreen->asBool().value_or(false) : false};
}

std::set<std::uint32_t> describedWindows(const std::vector<std::uint32_t>& windows) {
    std::set<std::uint32_t> described;
    // An empty request returns at once without asking the window server.
    if (windows.empty()) {
        return described;
    }
    const auto answer = platform::cg::describeWindows(windows);
    const auto* entries = dictionaries(answer);
    if (entries == nullptr) {
        return described;
    }
    for (const auto& entry : *entries) {
        const auto id = windowNumberOf(entry);
        // Entries without a number or readable bounds are left out, matching when windowInfo gives
        // no value.
        if (id && boundsOf(entry)) {
            described.insert(*id);
        }
    }
    return described;
}

bool isRealWindowSubrole(const std::optional<std::string>& subrole, bool hasFullScreenButton) {
    // A missing or empty subrole leaves the decision to whether the window has a full-screen
    // button.
    if (!subrole || subrole->empty()) {
        return hasFullScreenButton;
    }
    return *subrole == "AXStandardWindow" || *subrole == "AXDialog" || *subrole == "AXSystemDialog";
}

// Walks the pid's layer-0 windows front to back: a grouped window is taken at once, and an
// ungrouped one is taken unless a larger grouped window, enlarged by keyWindowSlack, contains it.
// A covered one at most keyWindowBubbleHeight high is passed over; a taller one is taken unless
// isReal says no, and an unknown answer counts as real.
std::optional<Win> keyWindow(const std::vector<Win>& snapshot, std::optional<std::int32_t> pid,
                             const std::function<bool(std::uint32_t)>& isTab,
                             const std::function<std::optional<bool>(const Win&)>& isReal) {
    // With no front application there is no key window.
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
    // The candidate stands unchanged when there is none, when it is grouped already, or when the
    // snapshot is empty.
    if (!candidate || isTab(candidate->id) || snapshot.empty()) {
        return candidate;
    }
    const bool hasGrouped = pid && std::any_of(snapshot.begin(), snapshot.end(), [&](const Win& w) {
                                return w.pid == *pid && w.layer == 0 && isTab(w.id);
                            });
    if (!hasGrouped) {
        return candidate;
    }
    // focused is called only after the cheaper checks pass.
    const auto f = focused();
    if (!f || !isTab(*f)) {
        return candidate;
    }
    const auto it = std::find_if(snapshot.begin(), snapshot.end(), [&](const Win& w) { return w.id == *f; });
    // A focused grouped window missing from the snapshot leaves the candidate in place.
    return it != snapshot.end() ? std::optional<Win>(*it) : candidate;
}

bool isActivationEcho(const std::optional<RaisedWindow>& raised, std::uint32_t active, std::int32_t activePid,
                      std::int32_t frontPid, std::uint64_t now, std::uint64_t within) {
    // now >= at keeps the unsigned subtraction from wrapping; with at 100 and within 50, now 149
    // is an echo and 150 is not.
    return raised && raised->window == active && activePid == frontPid && now >= raised->at &&
           now - raised->at < within;
}

} // namespace corvane::core
