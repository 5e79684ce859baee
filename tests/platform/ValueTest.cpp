/*
 * Tests the tagged value type in platform::cf. Each accessor answers only for the kind the value
 * holds. Numbers convert to narrower integer types only when exact and in range. Dictionaries are
 * looked up by key and compare by content, and rectangles convert from a dictionary with four
 * numeric keys.
 */
#include "platform/cf/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using corvane::Point;
using corvane::Rect;
using corvane::Size;
using namespace platform::cf;

TEST(ValueTest, AccessorsAnswerOnlyForTheirOwnType) {
    const Value text("Notes");
    EXPECT_EQ(text.asString(), "Notes");
    // A mismatched kind gives an empty result, not false or zero.
    EXPECT_FALSE(text.asBool());
    EXPECT_FALSE(text.asInt());
    EXPECT_FALSE(text.asPoint());
    EXPECT_EQ(text.asArray(), nullptr);
    EXPECT_EQ(text.find("X"), nullptr) << "a string is not a dictionary";

    const Value flag(true);
    EXPECT_EQ(flag.asBool(), true);
    EXPECT_FALSE(flag.asInt()) << "a boolean is not a number";

    EXPECT_EQ(Value(Point{3, 4}).asPoint(), (Point{3, 4}));
    // A point and a size both hold two numbers, yet they stay distinct kinds and neither accessor
    // answers for the other.
    EXPECT_FALSE(Value(Point{3, 4}).asSize()) << "a point is not a size";
    EXPECT_EQ(Value(Size{5, 6}).asSize(), (Size{5, 6}));
    EXPECT_TRUE(Value().isNull());
}

TEST(ValueTest, NumbersConvertOnlyWhenExact) {
    struct Case {
        Value value;
        std::optional<std::int64_t> asInt;
        std::optional<std::uint32_t> asUInt32;
        std::optional<std::int32_t> asInt32;
    };
    // Each row gives the expected result of the three conversions, with nullopt where the value is
    // fractional, not finite or out of range. For example, -1 fits int32 but not uint32, and
    // 5,000,000,000 fits only int64.
    const Case cases[] = {
        {Value(42), 42, 42u, 42},
        {Value(42.0), 42, 42u, 42},
        {Value(42.5), std::nullopt, std::nullopt, std::nullopt},
        {Value(-1), -1, std::nullopt, -1},
        {Value(std::int64_t{5'000'000'000}), 5'000'000'000, std::nullopt, std::nullopt},
        {Value(std::nan("")), std::nullopt, std::nullopt, std::nullopt},
        {Value(std::numeric_limits<double>::infinity()), std::nullopt, std::nullopt, std::nullopt},
        {Value(1e300), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Labels any failure inside the loop with the value's text, so the failing row can be told
        // apart.
        SCOPED_TRACE(describe(c.value));
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asUInt32(), c.asUInt32);
        EXPECT_EQ(c.value.asInt32(), c.asInt32);
    }
    EXPECT_EQ(Value(7).asDouble(), 7.0);
}

TEST(ValueTest, DictionaryLookupAndEquality) {
    const Value entry =
        Dictionary{{"kCGWindowNumber", 7}, {"kCGWindowBounds", dictionaryFromRect({1, 2, 3, 4})}};
    ASSERT_NE(entry.find("kCGWindowNumber"), nullptr);
    EXPECT_EQ(entry.find("kCGWindowNumber")->asUInt32(), 7u);
    EXPECT_EQ(entry.find("kCGWindowLayer"), nullptr);
    EXPECT_EQ(rectFromDictionary(*entry.find("kCGWindowBounds")), (Rect{1, 2, 3, 4}));

    Value copy = entry; // a copy shares the dictionary and compares by content
    EXPECT_EQ(copy, entry);
    // A separately built dictionary with the same entries still compares equal, so equality does
    // not depend on sharing.
    copy = Dictionary{{"kCGWindowNumber", 7}, {"kCGWindowBounds", dictionaryFromRect({1, 2, 3, 4})}};
    EXPECT_EQ(copy, entry);
    EXPECT_NE(entry, Value(Dictionary{{"kCGWindowNumber", 8}}));
    EXPECT_NE(Value(1), Value(1.0)) << "an integer and a real are different values";
}

TEST(ValueTest, RectFromDictionaryNeedsAllFourNumbers) {
    EXPECT_EQ(rectFromDictionary(Dictionary{{"X", 1}, {"Y", 2.5}, {"Width", 3}, {"Height", 4}}),
              (Rect{1, 2.5, 3, 4}));
    // A missing Height makes the whole conversion fail rather than default to zero.
    EXPECT_FALSE(rectFromDictionary(Dictionary{{"X", 1}, {"Y", 2}, {"Width", 3}}));
    EXPECT_FALSE(rectFromDictionary(Dictionary{{"X", "1"}, {"Y", 2}, {"Width", 3}, {"Height", 4}}));
    EXPECT_FALSE(rectFromDictionary(Value(Rect{1, 2, 3, 4}))) << "only the dictionary form converts";
}
