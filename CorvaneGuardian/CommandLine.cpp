/*
 * Checks the argument's characters, bounds its digit count, converts it and range-checks the
 * signed result.
 */
#include "CorvaneGuardian/CommandLine.h"

#include <charconv>

namespace corvane::guardian {

std::optional<std::int32_t> parseCommandLine(const std::vector<std::string_view>& arguments) {
    if (arguments.size() != 2) {
        return std::nullopt;
    }
    std::string_view text = arguments[1];
    bool negative = false;
    // from_chars takes no '+', so the sign is stripped here; a second sign fails the digit loop
    // below, as '+-1' does.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    std::int64_t magnitude = 0;
    // More digits than any 32-bit value has (after leading zeros) cannot fit.
    const auto first = text.find_first_not_of('0');
    // Leading zeros are skipped before counting, and 11 or more digits are rejected, so the 64-bit
    // conversion never overflows; '0002147483647' passes with 10 digits.
    if (first != std::string_view::npos && text.size() - first > 10) {
        return std::nullopt;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // '0', '-5' and '2147483648' are all rejected here.
    if (value < INT32_MIN || value > INT32_MAX || value <= 0) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace corvane::guardian
