#pragma once

#include "core/common/Json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::core {

// A tab's colour, in the order of the strip's colour menu.
enum class TabColor { red, orange, yellow, green, blue, purple, gray };

inline constexpr std::array<TabColor, 7> allTabColors{TabColor::red,   TabColor::orange, TabColor::yellow,
                                                      TabColor::green, TabColor::blue,   TabColor::purple,
                                                      TabColor::gray};

std::string toString(TabColor c);
// Exact, case-sensitive match of the stored name.
std::optional<TabColor> tabColorFromString(std::string_view text);

// Stored as its name; any other string fails to decode.
json::Json encode(TabColor c);
void decode(const json::Json& j, TabColor& out);

} // namespace corvane::core
