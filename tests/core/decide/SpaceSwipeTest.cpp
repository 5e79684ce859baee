/*
 * Tests three helpers. spaceSteps counts the signed distance between two ids in an ordered list of
 * spaces. fixed1616 turns a double into saturating 16.16 fixed point. dockSwipeTail builds a
 * little-endian byte tail whose fields the tests read back at fixed offsets with le32 and le64.
 */
#include "core/decide/SpaceSwipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane::core;

namespace {

// Assembles four bytes from at onward, lowest byte first. There is no bounds check, so each test
// first asserts the tail's size.
std::uint32_t le32(const std::vector<std::uint8_t>& b, size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint64_t le64(const std::vector<std::uint8_t>& b, size_t at) {
    return std::uint64_t(le32(b, at)) | std::uint64_t(le32(b, at + 4)) << 32;
}

} // namespace

TEST(SpaceSwipe, SpaceStepsCountsAlongTheList) {
    const std::vector<std::uint64_t> spaces{10, 20, 30, 40};
    // 10 is at index 0 and 30 at index 2, giving +2. Going backward gives a negative count, and an
    // id missing from the list on either side gives nullopt.
    EXPECT_EQ(spaceSteps(spaces, 10, 30), 2);
    EXPECT_EQ(spaceSteps(spaces, 40, 20), -2);
    EXPECT_EQ(spaceSteps(spaces, 20, 20), 0);
    EXPECT_EQ(spaceSteps(spaces, 99, 20), std::nullopt);
    EXPECT_EQ(spaceSteps(spaces, 20, 99), std::nullopt);
    EXPECT_EQ(spaceSteps({}, 0, 0), std::nullopt);
}

TEST(SpaceSwipe, Fixed1616) {
    struct Case {
        double x;
        std::int32_t expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // 1.5 times 65536 is 98304, and 0.000016 times 65536 is about 1.05, giving 1. 32767 gives
    // 2147418112, which is also the cap for larger values, infinity and NaN. The negative cap is
    // -2147418112, the positive cap's negation.
    const Case cases[] = {
        {0, 0},
        {1, 65536},
        {-1.5, -98304},
        {0.000016, 1},
        {-0.000016, -1},
        {9999, 9999 * 65536},
        {32767, 2147418112},
        {100000, 2147418112},
        {-100000, -2147418112},
        {inf, 2147418112},
        {-inf, -2147418112},
        {std::nan(""), 2147418112},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed1616(c.x), c.expected) << c.x;
    }
}

TEST(SpaceSwipe, TailWithoutVelocity) {
    const auto tail = dockSwipeTail(2, 0.000016, std::nullopt, 0x0102030405060708ULL);
    // Without a velocity the tail is 72 bytes. With one it is 100, the 28 extra bytes being the
    // seven words checked at the end of the next test.
    ASSERT_EQ(tail.size(), 72u);
    EXPECT_EQ(tail[0], 0x00);
    EXPECT_EQ(tail[1], 0x44);
    EXPECT_EQ(tail[2], 0x10);
    EXPECT_EQ(tail[3], 0x6D);
    const size_t b = 4;
    // The eight bytes right after the 4-byte head hold the fourth argument unchanged.
    EXPECT_EQ(le64(tail, b + 0), 0x0102030405060708ULL);
    EXPECT_EQ(le64(tail, b + 8), 0u);
    EXPECT_EQ(le32(tail, b + 24), 1u);
    EXPECT_EQ(le32(tail, b + 28), 40u);
    EXPECT_EQ(le32(tail, b + 32), 23u);
    EXPECT_EQ(le32(tail, b + 36), 0x02000000u);
    EXPECT_EQ(tail[b + 39], 2); // the phase sits in the highest byte
    EXPECT_EQ(le32(tail, b + 44), 6553u);
    EXPECT_EQ(tail[b + 60], 1);
    EXPECT_EQ(tail[b + 61], 0);
    EXPECT_EQ(tail[b + 62], 3);
    EXPECT_EQ(tail[b + 63], 0);
    // Holds fixed1616 of the second argument: 0.000016 gives 1.
    EXPECT_EQ(le32(tail, b + 64), 1u);
}

TEST(SpaceSwipe, TailWithVelocity) {
    const auto tail = dockSwipeTail(4, -0.000016, -9999.0, 42);
    ASSERT_EQ(tail.size(), 100u);
    EXPECT_EQ(tail[0], 0x00);
    EXPECT_EQ(tail[1], 0x60);
    EXPECT_EQ(tail[2], 0x10);
    EXPECT_EQ(tail[3], 0x6D);
    const size_t b = 4;
    EXPECT_EQ(le64(tail, b), 42u);
    EXPECT_EQ(le32(tail, b + 24), 2u);
    EXPECT_EQ(le32(tail, b + 36), 0x04000000u);
    // The same field for -0.000016 is -1 when read as signed.
    EXPECT_EQ(static_cast<std::int32_t>(le32(tail, b + 64)), -1);
    // Index 4 is fixed1616 of the -9999 velocity, stored as its unsigned bit pattern.
    const std::uint32_t rest[] = {28, 9, 0, 1, static_cast<std::uint32_t>(-9999 * 65536), 0, 0};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(le32(tail, b + 68 + 4 * i), rest[i]) << "record " << i;
    }
}
