#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane::core {

// A modifier key, stored by its name.
enum class Modifier { control, option, command, shift };

inline constexpr std::array<Modifier, 4> allModifiers{Modifier::control, Modifier::option, Modifier::command,
                                                      Modifier::shift};

std::string toString(Modifier m);
// Exact, case-sensitive match of the stored name.
std::optional<Modifier> modifierFromString(std::string_view text);

using ModifierSet = std::set<Modifier>;

} // namespace corvane::core
