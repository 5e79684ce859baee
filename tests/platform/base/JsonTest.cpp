#include "platform/base/Json.h"

#include <gtest/gtest.h>

using namespace corvane;
using json::Json;

TEST(Json, GeometryForms) {
    EXPECT_EQ(json::encode(Point{1, 2}).dump(), "[1.0,2.0]");
    EXPECT_EQ(json::encode(Rect{1, 2, 3, 4}).dump(), "[[1.0,2.0],[3.0,4.0]]");
    EXPECT_EQ(json::decodeAs<Rect>(json::parse("[[1,2],[3,4.5]]")), (Rect{1, 2, 3, 4.5}));
    for (const char* bad : {"{\"x\":1,\"y\":2}", "[1,2,3]", "[[1,2]]", "[\"1\",2]", "null"}) {
        EXPECT_THROW(json::decodeAs<Rect>(json::parse(bad)), json::DecodeError) << bad;
    }
}

TEST(Json, IntegersAreStrict) {
    struct Case {
        const char* text;
        bool ok;
    };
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
    EXPECT_EQ(json::decodeAs<std::int32_t>(json::parse("-2147483648")), INT32_MIN);
}

TEST(Json, ValuesNestedTooDeeplyAreLeftOut) {
    const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const std::string kept = nested(json::keptDepth - 1);
    EXPECT_EQ(json::parse(R"({"a": )" + kept + R"(, "b": 1})").dump(), R"({"a":)" + kept + R"(,"b":1})");
    // The member after a deep value makes the object grow, which once copied the value recursively until the
    // stack ran out.
    for (const std::string& deep : {nested(json::keptDepth), nested(100000)}) {
        const Json doc = json::parse(R"({"a": )" + deep + R"(, "b": 1, "c": {"d": )" + deep + "}}");
        EXPECT_EQ(doc.dump(), R"({"a":)" + kept + R"(,"b":1,"c":{"d":)" + nested(json::keptDepth - 2) + "}}");
    }
}

TEST(Json, RequiredAndOptionalMembers) {
    const Json obj = json::parse(R"({"a": 1, "b": null, "c": "x"})");
    EXPECT_EQ(json::required<std::int32_t>(obj, "a"), 1);
    EXPECT_THROW(json::required<std::int32_t>(obj, "missing"), json::DecodeError);
    EXPECT_THROW(json::required<std::int32_t>(obj, "b"), json::DecodeError);
    EXPECT_EQ(json::optional<std::int32_t>(obj, "b"), std::nullopt);
    EXPECT_EQ(json::optional<std::int32_t>(obj, "missing"), std::nullopt);
    EXPECT_THROW(json::optional<std::int32_t>(obj, "c"), json::DecodeError);

    Json out = Json::object();
    out["z"] = 1;
    json::putOptional(out, "a", std::optional<double>{});
    json::putOptional(out, "b", std::optional<Size>{Size{1, 2}});
    EXPECT_EQ(out.dump(), R"({"z":1,"b":[1.0,2.0]})");
}

std::string nested(std::size_t depth, const std::string& open, const std::string& close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    text += "1";
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

TEST(Json, DeepOrLongTextIsRefusedBeforeItIsBuilt) {
    struct Case {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {nested(json::maxDepth, "[", "]"), true},
        {nested(json::maxDepth + 1, "[", "]"), false},
        {nested(json::maxDepth, "{\"a\":", "}"), true},
        {nested(json::maxDepth + 1, "{\"a\":", "}"), false},
        // A request of 200 KB: without the limit, reading it takes the reader's whole stack.
        {nested(100'000, "[", "]"), false},
        {nested(100'000, "{\"a\":[", "]}"), false},
    };
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_NO_THROW(json::parseWithin(c.text)) << c.text.size();
        } else {
            try {
                json::parseWithin(c.text);
                ADD_FAILURE() << "accepted " << c.text.size() << " bytes";
            } catch (const json::DecodeError& e) {
                EXPECT_NE(std::string(e.what()).find("nested deeper than 64 levels"), std::string::npos)
                    << e.what();
            }
        }
    }
    EXPECT_EQ(json::parseWithin("[1, 2]", 6).size(), 2u);
    EXPECT_THROW(json::parseWithin("[1,  2]", 6), json::DecodeError);
    EXPECT_THROW(json::parseWithin("[1, 2"), json::DecodeError);
}
