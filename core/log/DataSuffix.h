#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::core {

// The last n bytes of the buffer, or the whole buffer when it holds n bytes or fewer. A negative n
// gives no bytes rather than undefined behaviour.
std::string dataSuffix(std::int64_t n, std::string_view bytes);

} // namespace corvane::core
