/*
 * Tests the Tab window model and its JSON form. A tab is built from a process id, window id,
 * bundle id, title and original frame, and a mark can rename or pin it. The JSON tests check key
 * order as well as values, so keys() collects member names in the order the object yields them.
 * The decode tests derive variants from one good encoding and expect DecodeError from each broken
 * one.
 */
#include "core/model/Tab.h"

#include "support/ModelSamples.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using json::Json;

namespace {

// Returns member names in iteration order, so tests can assert the exact order encode writes, not
// just the set of keys.
std::vector<std::string> keys(const Json& j) {
    std::vector<std::string> out;
    for (const auto& [key, value] : j.items()) {
        out.push_back(key);
    }
    return out;
}

TEST(Tab, InitTakesItsSizeFromTheOriginalFrame) {
    // The size is the frame's width and height (640x480), not its origin (10,20). The optional
    // fields start empty and the tab starts awake.
    const Tab t(42, 7, "com.example.editor", "Notes", Rect{10, 20, 640, 480});
    EXPECT_EQ(t.size, (Size{640, 480}));
    EXPECT_FALSE(t.minSize);
    EXPECT_FALSE(t.rest);
    EXPECT_FALSE(t.mark);
    EXPECT_TRUE(t.isAwake());
}

TEST(Tab, ShownTitleAndPin) {
    Tab t = samples::tab(1);
    EXPECT_EQ(t.shownTitle(), "Window 1");
    EXPECT_FALSE(t.isPinned());
    // A mark with a color but no name leaves the shown title as the window title.
    t.mark = TabMark{std::nullopt, TabColor::red, std::nullopt};
    EXPECT_EQ(t.shownTitle(), "Window 1");
    // A named mark replaces the shown title. Its pinned flag is read straight from the stored
    // mark, so changing it below flips isPinned.
    t.mark = TabMark{"Mail", std::nullopt, false};
    EXPECT_EQ(t.shownTitle(), "Mail");
    EXPECT_FALSE(t.isPinned());
    t.mark->pinned = true;
    EXPECT_TRUE(t.isPinned());
}

TEST(TabJson, PlainTabHasExactlySixKeys) {
    // An empty title still gets its key. The frame dumps as [[x,y],[w,h]] and every number keeps a
    // decimal point.
    const Json j = encode(Tab(42, 7, "com.example.editor", "", Rect{10, 20, 640, 480}));
    EXPECT_EQ(keys(j),
              (std::vector<std::string>{"pid", "windowID", "bundleID", "title", "original", "size"}));
    EXPECT_EQ(j["original"].dump(), "[[10.0,20.0],[640.0,480.0]]");
    EXPECT_EQ(j["size"].dump(), "[640.0,480.0]");
}

TEST(TabJson, OptionalKeysFollowInOrderAndRoundTrip) {
    // The extra sample arguments set the optional fields, so encode appends minSize, rest and mark
    // after the six fixed keys in that order.
    Tab t = samples::tab(3, {500, 400}, Rest::fullScreen, Size{300, 200});
    t.mark = TabMark{"Build", TabColor::purple, true};
    const Json j = encode(t);
    EXPECT_EQ(keys(j), (std::vector<std::string>{"pid", "windowID", "bundleID", "title", "original", "size",
                                                 "minSize", "rest", "mark"}));
    EXPECT_EQ(j["rest"], "fullScreen");
    EXPECT_EQ(j["mark"].dump(), R"({"name":"Build","color":"purple","pinned":true})");
    // The text is dumped and parsed again before decoding, and the result must equal the tab, mark
    // included.
    EXPECT_EQ(json::decodeAs<Tab>(json::parse(j.dump())), t);
}

TEST(TabJson, DecodingFailuresAndAbsences) {
    const Json good = encode(samples::tab(1));
    const auto with = [&](const char* key, Json value) {
        Json j = good;
        j[key] = std::move(value);
        return j;
    };
    const auto without = [&](const char* key) {
        Json j = good;
        j.erase(key);
        return j;
    };
    // Each entry breaks one field in one of these ways: an unknown or differently cased rest name,
    // a numeric rest, or a mark of the wrong type or with an unknown color. Others use a pid of
    // 2147483648 (one past the largest 32-bit signed value), a negative window id, a null title, a
    // wrongly shaped frame, a three-number size, or leave out a required key.
    const Json bad[] = {
        with("rest", "asleep"),
        with("rest", "Minimized"),
        with("rest", 1),
        with("mark", "pinned"),
        with("mark", Json::object({{"color", "pink"}})),
        with("pid", 2147483648LL),
        with("windowID", -1),
        with("title", nullptr),
        with("original", Json::object({{"x", 0}})),
        with("size", {1, 2, 3}),
        without("pid"),
        without("windowID"),
        without("bundleID"),
        without("title"),
        without("original"),
        without("size"),
    };
    for (const auto& j : bad) {
        EXPECT_THROW(json::decodeAs<Tab>(j), json::DecodeError) << j.dump();
    }

    // Null optional keys decode as absent and an unknown key is ignored, so this loose variant
    // still equals the plain sample.
    Json loose = with("mark", nullptr);
    loose["rest"] = nullptr;
    loose["minSize"] = nullptr;
    loose["unknown"] = "ignored";
    const Tab t = json::decodeAs<Tab>(loose);
    EXPECT_FALSE(t.mark);
    EXPECT_FALSE(t.rest);
    EXPECT_FALSE(t.minSize);
    EXPECT_EQ(t, samples::tab(1));
}

TEST(RestJson, OnlyTheThreeNames) {
    // Every value in allRests survives both the JSON and the string round trip. Names match
    // case-sensitively, so "fullscreen" gives nullopt.
    for (Rest r : allRests) {
        EXPECT_EQ(json::decodeAs<Rest>(encode(r)), r);
        EXPECT_EQ(restFromString(toString(r)), r);
    }
    EXPECT_EQ(toString(Rest::fullScreen), "fullScreen");
    EXPECT_EQ(restFromString("fullscreen"), std::nullopt);
}

} // namespace
