#pragma once

#include "core/common/Json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::core {

// Why a tab's window is off screen. A tab without a rest is awake.
enum class Rest { minimized, hidden, fullScreen };

inline constexpr std::array<Rest, 3> allRests{Rest::minimized, Rest::hidden, Rest::fullScreen};

std::string toString(Rest r);
// Exact, case-sensitive match of the stored name.
std::optional<Rest> restFromString(std::string_view text);

// Stored as its name; any other string fails to decode.
json::Json encode(Rest r);
void decode(const json::Json& j, Rest& out);

} // namespace corvane::core
