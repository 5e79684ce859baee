/*
 * Tests TabMark::tidy, which cleans a tab's name, colour and pinned flag and gives nullopt when
 * nothing meaningful is left. It also tests the TabColor name table and the JSON form of a mark.
 * Names are checked for line-break folding, trimming at both ends and a length cap counted in
 * user-perceived characters.
 */
#include "core/model/TabMark.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using json::Json;

namespace {

// Builds long names by joining n copies of piece.
std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += piece;
    }
    return out;
}

TEST(TabMarkTidy, Names) {
    struct Case {
        const char* what;
        std::string name;
        std::optional<std::string> expected;
    };
    // Each line break, with CR LF counted once, becomes one space, and trimming removes spaces,
    // tabs and no-break spaces at the ends. Inner blanks stay, and an all-blank name becomes
    // nullopt. The cap keeps 200 characters, where e with a combining accent or a joined emoji
    // sequence counts as one. A space in 200th place survives. A leading space carrying a
    // combining mark is one character and is not trimmed.
    const Case cases[] = {
        {"lines joined, ends trimmed", "  alpha\n\nbeta  ", "alpha beta"},
        {"CR LF is one break", "a\r\nb", "a b"},
        {"other breaks", "a\vb\fc\u0085d\u2028e\u2029f\rg", "a b c d e f g"},
        {"tabs and no-break spaces trimmed", "\t\u00A0\u3000name\t\u2003", "name"},
        {"inner spaces kept", "a  \t b", "a  \t b"},
        {"space before a break stays", "a \nb", "a  b"},
        {"only blanks and breaks", " \n \r\n\t ", std::nullopt},
        {"empty", "", std::nullopt},
        {"250 characters cut to 200", repeated("x", 250), repeated("x", 200)},
        {"200th character a space is kept", repeated("x", 199) + " y", repeated("x", 199) + " "},
        {"counted in characters", repeated("e\u0301", 201), repeated("e\u0301", 200)},
        {"emoji sequences are one character", repeated("👩‍👩‍👧", 205),
         repeated("👩‍👩‍👧", 200)},
        {"a mark keeps its combining character", " \u0301x", " \u0301x"},
    };
    for (const auto& c : cases) {
        // The colour alone keeps the mark alive, so tidy returns a mark even when the name is
        // dropped.
        const auto mark = TabMark::tidy(TabMark{c.name, TabColor::blue, std::nullopt});
        ASSERT_TRUE(mark) << c.what;
        EXPECT_EQ(mark->name, c.expected) << c.what;
        EXPECT_EQ(mark->color, TabColor::blue) << c.what;
    }
}

TEST(TabMarkTidy, WholeMark) {
    struct Case {
        const char* what;
        TabMark in;
        std::optional<TabMark> expected;
    };
    // Pinned false is dropped like an absent flag, and a mark left with no name, colour or pin
    // becomes nullopt.
    const Case cases[] = {
        {"blank name only", {" \n ", std::nullopt, std::nullopt}, std::nullopt},
        {"blank name with colour",
         {" \n ", TabColor::red, std::nullopt},
         TabMark{std::nullopt, TabColor::red, {}}},
        {"pinned false only", {std::nullopt, std::nullopt, false}, std::nullopt},
        {"pinned false dropped", {"x", std::nullopt, false}, TabMark{"x", std::nullopt, std::nullopt}},
        {"pinned true kept", {std::nullopt, std::nullopt, true}, TabMark{std::nullopt, std::nullopt, true}},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TabMark::tidy(c.in), c.expected) << c.what;
    }
}

TEST(TabColor, NamesInMenuOrder) {
    std::vector<std::string> names;
    // Names follow allTabColors order and map back to the same colour; matching is exact, so
    // capitals and other spellings fail.
    for (TabColor c : allTabColors) {
        names.push_back(toString(c));
        EXPECT_EQ(tabColorFromString(names.back()), c);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"red", "orange", "yellow", "green", "blue", "purple", "gray"}));
    EXPECT_EQ(tabColorFromString("grey"), std::nullopt);
    EXPECT_EQ(tabColorFromString("Red"), std::nullopt);
}

TEST(TabMarkJson, FormAndFailures) {
    // Unset name and pinned are left out on writing.
    EXPECT_EQ(encode(TabMark{"n", TabColor::gray, true}).dump(),
              R"({"name":"n","color":"gray","pinned":true})");
    EXPECT_EQ(encode(TabMark{std::nullopt, TabColor::green, std::nullopt}).dump(), R"({"color":"green"})");
    // Nulls and unknown keys are accepted on reading; an unknown colour, wrong value types, an
    // array or null throw.
    EXPECT_EQ(json::decodeAs<TabMark>(json::parse(R"({"name":null,"color":"red","pinned":null,"x":1})")),
              (TabMark{std::nullopt, TabColor::red, std::nullopt}));
    for (const char* bad : {R"({"color":"pink"})", R"({"pinned":"yes"})", R"({"name":5})", "[]", "null"}) {
        EXPECT_THROW(json::decodeAs<TabMark>(json::parse(bad)), json::DecodeError) << bad;
    }
}

} // namespace
