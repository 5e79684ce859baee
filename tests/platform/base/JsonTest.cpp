/*
 * Tests the JSON helpers. Geometry encodes as nested arrays of reals, and any other shape fails to
 * decode with DecodeError. Integer decoding accepts only exact in-range numbers, and parsing trims
 * values nested past json::maxDepth. Required and optional members and putOptional treat missing
 * and null members as shown.
 */
#include "platform/base/Json.h"

#include <gtest/gtest.h>

using namespace corvane;
using json::Json;

TEST(Json, GeometryForms) {
    EXPECT_EQ(json::encode(Point{1, 2}).dump(), "[1.0,2.0]");
    EXPECT_EQ(json::encode(Rect{1, 2, 3, 4}).dump(), "[[1.0,2.0],[3.0,4.0]]");
    EXPECT_EQ(json::decodeAs<Rect>(json::parse("[[1,2],[3,4.5]]")), (Rect{1, 2, 3, 4.5}));
    // Objects with x and y keys, wrong array lengths, strings and null are all refused; only the
    // [[x,y],[w,h]] form decodes.
    for (const char* bad : {"{\"x\":1,\"y\":2}", "[1,2,3]", "[[1,2]]", "[\"1\",2]", "null"}) {
        EXPECT_THROW(json::decodeAs<Rect>(json::parse(bad)), json::DecodeError) << bad;
    }
}

TEST(Json, IntegersAreStrict) {
    struct Case {
        const char* text;
        bool ok;
    };
    // 5.0 counts as the integer 5, but 4294967296 (2^32) is one past the uint32 maximum, and -1 is
    // below zero.
    const Case cases[] = {{"5", true},           {"5.0", true}, {"5.5", false}, {"\"5\"", false},
                          {"4294967296", false}, {"-1", false}, {"true", false}};
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_EQ(json::decodeAs<std::uint32_t>(json::parse(c.text)), 5u) << c.text;
        } else {
            EXPECT_THROW(json::decodeAs<std::uint32_t>(json::parse(c.text)), json::DecodeError) << c.text;
        }
    }
    EXPECT_THROW(json::decodeAs<std::int32_t>(json::parse("2147483648")), json::DecodeError);
    // The int32 bounds are exact: 2^31 fails and -2^31 decodes.
    EXPECT_EQ(json::decodeAs<std::int32_t>(json::parse("-2147483648")), INT32_MIN);
}

TEST(Json, ValuesNestedTooDeeplyAreLeftOut) {
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    // Depth counts from the outer object, so at most maxDepth - 1 array levels survive under "a"
    // and one fewer under "c".
    const std::string kept = nested(json::maxDepth - 1);
    EXPECT_EQ(json::parse(R"({"a": )" + kept + R"(, "b": 1})").dump(), R"({"a":)" + kept + R"(,"b":1})");
    // The member after a deep value makes the object grow, which once copied the value recursively until the
    // stack ran out.
    for (const std::string& deep : {nested(json::maxDepth), nested(100000)}) {
        // Deeper levels are cut so the innermost kept array is empty, yet members after the deep
        // value, like "b", are still read.
        const Json doc = json::parse(R"({"a": )" + deep + R"(, "b": 1, "c": {"d": )" + deep + "}}");
        EXPECT_EQ(doc.dump(), R"({"a":)" + kept + R"(,"b":1,"c":{"d":)" + nested(json::maxDepth - 2) + "}}");
    }
}

TEST(Json, RequiredAndOptionalMembers) {
    const Json obj = json::parse(R"({"a": 1, "b": null, "c": "x"})");
    EXPECT_EQ(json::required<std::int32_t>(obj, "a"), 1);
    EXPECT_THROW(json::required<std::int32_t>(obj, "missing"), json::DecodeError);
    EXPECT_THROW(json::required<std::int32_t>(obj, "b"), json::DecodeError);
    // Null counts as absent for optional but fails required; a present value of the wrong type
    // fails both.
    EXPECT_EQ(json::optional<std::int32_t>(obj, "b"), std::nullopt);
    EXPECT_EQ(json::optional<std::int32_t>(obj, "missing"), std::nullopt);
    EXPECT_THROW(json::optional<std::int32_t>(obj, "c"), json::DecodeError);

    Json out = Json::object();
    out["z"] = 1;
    // An empty optional writes nothing. The dump keeps insertion order, z before b.
    json::putOptional(out, "a", std::optional<double>{});
    json::putOptional(out, "b", std::optional<Size>{Size{1, 2}});
    EXPECT_EQ(out.dump(), R"({"z":1,"b":[1.0,2.0]})");
}
