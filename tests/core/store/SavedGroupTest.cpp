/*
 * Tests for saved tab and group values: hidingTitle swapping a tab's title for salted hashes, JSON
 * encoding and decoding of SavedTab and SavedGroup, sanitized dropping out-of-limit tabs and
 * unusable splits, savedGroups converting live TabGroups, and keepingDocuments. The savedTab
 * helper varies only the frame width, which lets the sanitize tests push a single tab past the
 * size limit. Each test builds its values directly and checks fields of the result, so no state is
 * shared between tests.
 */
#include "core/store/SavedGroup.h"

#include "core/text/TitleHash.h"
#include "support/ModelSamples.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using json::Json;

namespace {

// A width such as 200000 or -100001 puts the tab beyond the limit that sanitized enforces; the
// default 800 stays well inside it.
SavedTab savedTab(const std::string& title, double width = 800) {
    return SavedTab("com.example.app", title, Rect{0, 0, width, 600}, Size{800, 600});
}

// Keys are collected in the order items() yields them, so comparing against a vector checks
// encode's member order as well as which members are present.
std::vector<std::string> keys(const Json& j) {
    std::vector<std::string> out;
    for (const auto& [key, value] : j.items()) {
        out.push_back(key);
    }
    return out;
}

TEST(SavedTab, HidingTitleKeepsOnlyHashes) {
    const std::string salt = "00112233445566778899aabbccddeeff";
    struct Case {
        const char* title;
        std::optional<std::string> normalizedHash;
    };
    // "Report.docx — Edited" normalises to "Report.docx", so its normalized hash is that shorter
    // title's hash; "Inbox" normalises to itself, so no separate hash is kept; "*" normalises to
    // nothing and gets an empty string, which is distinct from absent.
    const Case cases[] = {
        {"Report.docx \u2014 Edited", titleHash("Report.docx", salt)},
        {"Inbox", std::nullopt},
        {"*", std::string()},
    };
    for (const auto& c : cases) {
        SavedTab tab = savedTab(c.title);
        tab.pid = 5;
        tab.windowID = 6;
        tab.document = "/doc";
        // Only the title fields change: pid, windowID and document must come through hiding
        // untouched.
        const SavedTab hidden = tab.hidingTitle(salt);
        EXPECT_EQ(hidden.title, "");
        EXPECT_EQ(hidden.titleHash, titleHash(c.title, salt)) << c.title;
        EXPECT_EQ(hidden.normalizedHash, c.normalizedHash) << c.title;
        EXPECT_EQ(hidden.pid, 5);
        EXPECT_EQ(hidden.windowID, 6u);
        EXPECT_EQ(hidden.document, "/doc");
        // Hiding again changes nothing: the title is already empty.
        EXPECT_EQ(hidden.hidingTitle(salt), hidden);
        // A different salt changes nothing either, because with an empty title the stored hashes
        // are kept as they are.
        EXPECT_EQ(hidden.hidingTitle("another salt"), hidden);
    }
}

TEST(SavedGroupJson, OptionalMembersOnlyWhenPresentAndRoundTrip) {
    const SavedTab plain = savedTab("Inbox");
    // A tab with only its required fields encodes exactly these four members; absent optionals are
    // left out rather than written as null.
    EXPECT_EQ(keys(encode(plain)), (std::vector<std::string>{"bundleID", "title", "original", "size"}));
    EXPECT_EQ(json::decodeAs<SavedTab>(json::parse(encode(plain).dump())), plain);

    SavedTab full = plain;
    // A negative pid and a windowID above the signed 32-bit range check that both integer ranges
    // survive the round trip; the empty normalizedHash must still be written as a member.
    full.pid = -3;
    full.windowID = 4000000000u;
    full.mark = TabMark{"Mail", TabColor::blue, true};
    full.document = "/Users/me/a.txt";
    full.titleHash = "h";
    full.normalizedHash = "";
    EXPECT_EQ(keys(encode(full)),
              (std::vector<std::string>{"bundleID", "title", "original", "size", "pid", "windowID", "mark",
                                        "document", "titleHash", "normalizedHash"}));
    const SavedGroup group({plain, full}, 1, SavedSplit(0, 1, Size{1600, 600}, 0.25, true));
    const Json j = encode(group);
    EXPECT_EQ(keys(j), (std::vector<std::string>{"tabs", "active", "split"}));
    // The split's members come out as right, size, ratio, left, rows; the test pins that order.
    EXPECT_EQ(keys(j["split"]), (std::vector<std::string>{"right", "size", "ratio", "left", "rows"}));
    EXPECT_EQ(json::decodeAs<SavedGroup>(json::parse(j.dump())), group);
}

TEST(SavedGroupJson, RequiredMembersAndTypes) {
    // Each text lacks a required member or has a wrong type: no tabs, no active, a fractional
    // active, a tab with no size, pid as a string, a split with no right. Each must throw
    // DecodeError rather than fall back to a default.
    const char* bad[] = {
        R"({"active": 0})",
        R"({"tabs": []})",
        R"({"tabs": [], "active": 1.5})",
        R"({"tabs": [{"bundleID": "a", "title": "t", "original": [[0,0],[1,1]]}], "active": 0})",
        R"({"tabs": [{"bundleID": "a", "title": "t", "original": [[0,0],[1,1]], "size": [1,1], "pid": "1"}], "active": 0})",
        R"({"tabs": [], "active": 0, "split": {"size": [1, 1]}})",
    };
    for (const char* text : bad) {
        EXPECT_THROW(json::decodeAs<SavedGroup>(json::parse(text)), json::DecodeError) << text;
    }
    // Null optional members read as absent; unknown members are ignored.
    const auto g = json::decodeAs<SavedGroup>(json::parse(
        R"({"tabs": [{"bundleID": "a", "title": "t", "original": [[0,0],[1,1]], "size": [1,1], "mark": null, "x": 1}],
            "active": 0, "split": null})"));
    EXPECT_FALSE(g.tabs[0].mark);
    EXPECT_FALSE(g.split);
}

TEST(SavedGroupSanitize, DroppedTabTakesTheSplitAndMovesActive) {
    struct Case {
        int active;
        int expected;
    };
    // Tab b at width 200000 is dropped. An active of 1 pointed at b and falls to 0; an active of 2
    // follows c down to 1. The split named index 2, which no longer exists, so it is removed.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}}) {
        const SavedGroup g({savedTab("a"), savedTab("b", 200000), savedTab("c")}, c.active,
                           SavedSplit(0, 2, Size{1600, 600}));
        const auto s = sanitized(g);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->tabs.size(), 2u);
        EXPECT_EQ(s->tabs[1].title, "c");
        EXPECT_EQ(s->active, c.expected) << c.active;
        EXPECT_FALSE(s->split);
    }
    // A group with no tabs, or whose only tab is out of limit, sanitizes to nothing at all.
    EXPECT_FALSE(sanitized(SavedGroup({}, 0)));
    EXPECT_FALSE(sanitized(SavedGroup({savedTab("a", -100001)}, 0)));
}

TEST(SavedGroupSanitize, SplitMustBeSaneAndFitTheTabs) {
    const SavedGroup base({savedTab("a"), savedTab("b")}, 0);
    struct Case {
        SavedSplit split;
        int active;
        bool kept;
    };
    // A ratio of 100000 is kept and 150000 is not; a negative size, a right index of 5, a left of
    // -1 and a left equal to the right each remove the split.
    const Case cases[] = {
        {SavedSplit(0, 1, Size{1, 1}, 100000), 0, true},
        {SavedSplit(std::nullopt, 1, Size{1, 1}), 0, true},
        {SavedSplit(0, 1, Size{1, 1}, 150000), 0, false},
        {SavedSplit(0, 1, Size{-100001, 1}), 0, false},
        {SavedSplit(0, 5, Size{1, 1}), 0, false},
        {SavedSplit(-1, 1, Size{1, 1}), 0, false},
        {SavedSplit(1, 1, Size{1, 1}), 0, false},
        // Without its own left pane the split leans on the active tab, which is out of range.
        {SavedSplit(std::nullopt, 1, Size{1, 1}), 7, false},
        {SavedSplit(0, 1, Size{1, 1}), 7, true},
    };
    for (const auto& c : cases) {
        SavedGroup g = base;
        g.split = c.split;
        g.active = c.active;
        const auto s = sanitized(g);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->split.has_value(), c.kept)
            << (c.split.ratio ? *c.split.ratio : 0) << " " << c.split.right;
        // Both tabs are sound, so an active of 7 is reset to 0 while an active of 0 stays.
        EXPECT_EQ(s->active, 0) << "an active index out of range becomes 0";
    }
}

TEST(SavedGroups, ConvertsLiveGroups) {
    TabGroup g = samples::group({samples::tab(1), samples::tab(2), samples::tab(3)}, 1);
    g.tabs[0].minSize = Size{100, 100};
    g.tabs[2].mark = TabMark{"x", std::nullopt, std::nullopt};
    g.room = Size{1000, 1000};
    // The live split names its right pane by window number 3, which is the third tab; it has no
    // left of its own.
    g.split = Split(std::nullopt, 3, Size{1600, 600}, 0.3, true);
    const auto saved = savedGroups({g});
    ASSERT_EQ(saved.size(), 1u);
    const SavedGroup& s = saved[0];
    ASSERT_EQ(s.tabs.size(), 3u);
    EXPECT_EQ(s.tabs[0],
              SavedTab("com.example.app1", "Window 1", g.tabs[0].original, g.tabs[0].size, 101, 1));
    EXPECT_EQ(s.tabs[2].mark, g.tabs[2].mark);
    EXPECT_EQ(s.active, 1);
    // Window 3 becomes tab index 2, and the missing left becomes the active index 1.
    EXPECT_EQ(s.split, SavedSplit(1, 2, Size{1600, 600}, 0.3, true)) << "left is the active tab's index";

    // Window 9 is in no tab, so the saved group carries no split.
    g.split = Split(std::nullopt, 9, Size{1, 1});
    EXPECT_FALSE(savedGroups({g})[0].split) << "the right window is gone";
    g.split = Split(std::nullopt, 3, Size{1, 1});
    g.tabs[2].rest = Rest::fullScreen;
    EXPECT_FALSE(savedGroups({g})[0].split) << "a pane rests in full screen";
    EXPECT_TRUE(savedGroups({}).empty());
}

TEST(SavedGroups, KeepingDocuments) {
    SavedGroup g({savedTab("a"), savedTab("b"), savedTab("c")}, 0);
    for (auto& t : g.tabs) {
        t.document = "/d/" + t.title;
    }
    // Flags apply by tab position: the third tab has no flag and loses its document just like a
    // tab flagged false.
    const SavedGroup kept = g.keepingDocuments({true, false});
    EXPECT_EQ(kept.tabs[0].document, "/d/a");
    EXPECT_FALSE(kept.tabs[1].document);
    EXPECT_FALSE(kept.tabs[2].document) << "no element for the third tab";
}

} // namespace
