/*
 * Round-trips values and events through the JSON wire form, dumped to text and parsed back, and
 * checks that each comes back equal and of the same kind, while objects in shapes the decoder does
 * not accept are refused with WireError.
 */
#include "platform/desk/Wire.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

namespace cf = platform::cf;
namespace cg = platform::cg;
using corvane::Point;
using corvane::Rect;
using corvane::Size;
using platform::desk::Json;

TEST(Wire, EveryKindOfValueComesBackEqual) {
    // The last dictionary uses keys d and p, which as bare objects are refused below, yet it must
    // come back as a plain dictionary.
    const std::vector<cf::Value> values{
        cf::Value(),
        true,
        std::int64_t{-7},
        2.0,
        0.5,
        "text",
        Point{1.5, -2},
        Size{3, 4},
        Rect{1, 2, 3, 4},
        platform::ax::ElementRef{platform::ax::ElementKind::button, 501, (101u << 2) | 1},
        cf::Array{1, "two", cf::Array{}},
        cf::Dictionary{
            {"kCGWindowBounds", cf::dictionaryFromRect(Rect{0, 0, 10, 20})}, {"d", 1}, {"p", "tag-like key"}},
    };
    for (const auto& v : values) {
        const cf::Value back = platform::desk::valueFromJson(Json::parse(platform::desk::toJson(v).dump()));
        EXPECT_EQ(back, v) << cf::describe(v);
        // The kind is compared too, so 2.0 must stay a double and -7 an integer, not merely an
        // equal value.
        EXPECT_EQ(back.type(), v.type()) << cf::describe(v);
    }
}

TEST(Wire, MalformedValuesAreRefused) {
    for (const char* text : {R"({"x": 1, "y": 2})", R"({"q": 1})", R"({"p": [1]})", R"({"e": [9, 1, 1]})",
                             R"({"r": [1, 2, "3", 4]})", R"({"d": [1]})"}) {
        EXPECT_THROW(platform::desk::valueFromJson(Json::parse(text)), platform::desk::WireError) << text;
    }
}

TEST(Wire, EventsKeepTheirFields) {
    cg::Event e;
    e.type = cg::keyDown;
    e.location = {3, 4};
    e.flags = cg::flagCommand;
    e.timestamp = 123456789;
    e.setIntegerField(cg::fieldKeyboardKeycode, 53);
    // A double field set by number must travel in doubleFields alongside the named integer field.
    e.setDoubleField(124, -0.25);
    e.trailingData = {0, 68, 0x10, 0x6D};
    const cg::Event back = platform::desk::eventFromJson(Json::parse(platform::desk::toJson(e).dump()));
    EXPECT_EQ(back.type, e.type);
    EXPECT_EQ(back.location, e.location);
    EXPECT_EQ(back.flags, e.flags);
    EXPECT_EQ(back.timestamp, e.timestamp);
    EXPECT_EQ(back.integerFields, e.integerFields);
    EXPECT_EQ(back.doubleFields, e.doubleFields);
    EXPECT_EQ(back.trailingData, e.trailingData);
}

} // namespace
} // namespace corvane::test
