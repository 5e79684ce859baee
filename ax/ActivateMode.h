#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::ax {

// How raising a window also brings its application forward.
enum class ActivateMode { none, ns, axFront };

inline constexpr std::array<ActivateMode, 3> allActivateModes{ActivateMode::none, ActivateMode::ns,
                                                              ActivateMode::axFront};

std::string toString(ActivateMode mode);
// Exact, case-sensitive match of the stored name.
std::optional<ActivateMode> activateModeFromString(std::string_view text);

} // namespace corvane::ax
