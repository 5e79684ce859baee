/*
 * Keeps the last n bytes of a buffer; the unsigned cast is reached only after n is known to be
 * positive.
 */
#include "core/log/DataSuffix.h"

namespace corvane::core {

std::string dataSuffix(std::int64_t n, std::string_view bytes) {
    if (n <= 0) {
        return {};
    }
    if (static_cast<std::uint64_t>(n) >= bytes.size()) {
        return std::string(bytes);
    }
    return std::string(bytes.substr(bytes.size() - static_cast<std::size_t>(n)));
}

} // namespace corvane::core
