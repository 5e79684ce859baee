#pragma once

#include "core/windowserver/WindowListEntry.h"
#include "platform/base/Geometry.h"
#include "platform/cf/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The window server's view of the windows on screen, read without asking any application, and the pure
// decisions built on it.
namespace corvane::core {

// A covering grouped window may overlap its own panel by this much on every side.
inline constexpr double keyWindowSlack = 4;
// Windows at most this high inside a grouped window are taken for bubbles and passed over.
inline constexpr double keyWindowBubbleHeight = 40;

// One window's frame as the window server describes it.
struct WindowInfo {
    Rect rect;
    bool onScreen = false;
};

// A window the engine raised, with the uptime at which it did.
struct RaisedWindow {
    std::uint32_t window = 0;
    std::uint64_t at = 0;
};

// One entry of the window list; nothing when its number, owner or bounds are missing or malformed.
std::optional<Win> winFromInfo(const platform::cf::Value& entry);

// The window server's entries of on-screen windows, front to back; nothing when it does not answer or an
// entry is not a dictionary.
std::optional<platform::cf::Array> onScreenEntries();
// On-screen windows, front to back; [] when the window server does not answer.
std::vector<Win> currentWindows();
// Those of currentWindows() whose numbers are among `windows`, in the same order: for a reader that looks
// for a group's few windows among hundreds, only their entries are read whole.
std::vector<Win> currentWindowsAmong(const std::set<std::uint32_t>& windows);
// The start of currentWindows() down to `window`, which ends it: the windows in front of it, usually few.
// Nothing when `window` is not on screen, not readable or the window server does not answer.
std::optional<std::vector<Win>> currentWindowsDownTo(std::uint32_t window);
// The frame of one window, also off screen; no value when the window server does not describe it.
std::optional<WindowInfo> windowInfo(std::uint32_t window);
// Those of `windows` the window server describes with a frame (also off screen), asked in one request: the
// windows for which windowInfo answers. None when the window server does not answer.
std::set<std::uint32_t> describedWindows(const std::vector<std::uint32_t>& windows);

bool isRealWindowSubrole(const std::optional<std::string>& subrole, bool hasFullScreenButton);

// The front application's key window among the ordinary windows of `pid`, in snapshot order.
std::optional<Win> keyWindow(const std::vector<Win>& snapshot, std::optional<std::int32_t> pid,
                             const std::function<bool(std::uint32_t)>& isTab,
                             const std::function<std::optional<bool>(const Win&)>& isReal);

// Prefers the application's focused grouped window over an ungrouped candidate.
std::optional<Win> keyWindowChecked(const std::optional<Win>& candidate, const std::vector<Win>& snapshot,
                                    std::optional<std::int32_t> pid,
                                    const std::function<bool(std::uint32_t)>& isTab,
                                    const std::function<std::optional<std::uint32_t>()>& focused);

// Whether an activation is the echo of the engine's own raise of `raised.window` less than `within` ago.
bool isActivationEcho(const std::optional<RaisedWindow>& raised, std::uint32_t active, std::int32_t activePid,
                      std::int32_t frontPid, std::uint64_t now, std::uint64_t within);

} // namespace corvane::core
