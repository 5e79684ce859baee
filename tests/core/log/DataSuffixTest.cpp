/*
 * Tests dataSuffix, which returns the last n bytes of a string. It returns the whole string when n
 * is at least its length, and nothing when n is zero or negative.
 */
#include "core/log/DataSuffix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using corvane::core::dataSuffix;

TEST(DataSuffix, KeepsTheLastBytesOrAll) {
    struct Case {
        std::int64_t n;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {3, "abcdef", "def"},
        {6, "abcdef", "abcdef"},
        {7, "abcdef", "abcdef"},
        {0, "abcdef", ""},
        {2, "", ""},
        {std::numeric_limits<std::int64_t>::max(), "ab", "ab"},
        // Callers never pass a negative count; it gives nothing instead of a wrapped size.
        {-1, "abcdef", ""},
        {std::numeric_limits<std::int64_t>::min(), "abcdef", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dataSuffix(c.n, c.bytes), c.expected) << c.n << " of " << c.bytes;
    }
}

TEST(DataSuffix, CountsBytesNotCharacters) {
    // An embedded NUL is an ordinary byte here, and asking for 2 of a 3-byte UTF-8 character
    // returns its last two bytes.
    EXPECT_EQ(dataSuffix(3, std::string("a\0b\xED\x95\x9C", 6)), "\xED\x95\x9C");
    EXPECT_EQ(dataSuffix(2, "x\xED\x95\x9C"), "\x95\x9C");
}
