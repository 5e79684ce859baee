#pragma once

#include "platform/cf/Value.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane::test {

// The window numbers of a window list, in its order; [] when there is no list.
std::vector<std::uint32_t> windowNumbers(const std::optional<platform::cf::Array>& list);

// Window numbers of the on-screen list without desktop elements, front to back.
std::vector<std::uint32_t> onScreenNumbers();

} // namespace corvane::test
