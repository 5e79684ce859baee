#pragma once

#include "platform/cf/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// System settings read by key, and facts about the system.
namespace platform::workspace {

// The user's global preference under `key` (e.g. "com.apple.swipescrolldirection"), if set.
std::optional<cf::Value> preference(std::string_view key);
// The user's languages in order of preference ("ko-KR", "en-US").
std::vector<std::string> preferredLanguages();
bool reduceMotion();

struct OSVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    friend bool operator==(const OSVersion&, const OSVersion&) = default;
};
OSVersion osVersion();

} // namespace platform::workspace
