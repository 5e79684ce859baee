/*
 * Checks the window-snapshot helpers: which accessibility subroles count as real windows, and how
 * keyWindow picks an application's window from a snapshot in its order while passing over panels
 * covered by a grouped tab. It also checks how keyWindowChecked lets the focused grouped window
 * override that pick, when an activation is only the echo of a window just raised, and how
 * winFromInfo reads a window-info dictionary.
 */
#include "core/windowserver/WindowServerView.h"

#include <gtest/gtest.h>

#include <set>

using namespace corvane;
using namespace corvane::core;

namespace {

// Builds a Win as id, pid, layer, alpha and rect, with alpha 1.0 and layer 0 unless given.
Win win(std::uint32_t id, std::int32_t pid, Rect rect, int layer = 0) {
    return {id, pid, layer, 1.0, rect};
}

// Predicate answering whether an id is a grouped tab: true for the listed ids only.
auto tabsOf(std::set<std::uint32_t> ids) {
    return [ids](std::uint32_t id) { return ids.count(id) > 0; };
}

// An is-real query that ignores the window and returns the fixed answer, unknown included.
auto realAs(std::optional<bool> answer) {
    return [answer](const Win&) { return answer; };
}

} // namespace

TEST(WindowSnapshot, RealWindowSubrole) {
    struct Case {
        std::optional<std::string> subrole;
        bool fullScreenButton;
        bool real;
    };
    // Standard windows and dialogs are real. With no subrole or an empty one, the full-screen
    // button decides. Other subroles are not real whatever the button, and the comparison is
    // case-sensitive.
    const Case cases[] = {
        {"AXStandardWindow", false, true},
        {"AXDialog", false, true},
        {"AXSystemDialog", false, true},
        {std::nullopt, true, true},
        {"", true, true},
        {std::nullopt, false, false},
        {"AXFloatingWindow", true, false},
        {"axstandardwindow", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isRealWindowSubrole(c.subrole, c.fullScreenButton), c.real)
            << c.subrole.value_or("<none>") << " " << c.fullScreenButton;
    }
}

class KeyWindow : public ::testing::Test {
protected:
    // Grouped window 10 of application 7, with an ungrouped window of another application in front.
    const Win grouped = win(10, 7, {100, 100, 800, 600});
    // Application 8 is in front but is not the one queried, so it is skipped.
    const Win otherApp = win(99, 8, {0, 0, 300, 300});
};

TEST_F(KeyWindow, SmallPanelInsideGroupedWindowIsPassedOver) {
    // The bubble spans 200..500 by 200..230, inside the grouped window's 100..900 by 100..700, and
    // is short, so it is passed over even when isReal would say true.
    const Win bubble = win(11, 7, {200, 200, 300, 30});
    const Win next = win(12, 7, {1000, 0, 200, 200});
    const std::vector<Win> snap{otherApp, bubble, grouped, next};
    EXPECT_EQ(keyWindow(snap, 7, tabsOf({10}), realAs(true)), grouped);
    // Without the grouped window the panel is not covered and is the answer.
    EXPECT_EQ(keyWindow({bubble, next}, 7, tabsOf({}), realAs(false)), bubble);
}

TEST_F(KeyWindow, TallPanelInsideGroupedWindowAsksIsReal) {
    // Within the 4-point slack on the left edge.
    const Win panel = win(11, 7, {97, 150, 300, 300});
    const std::vector<Win> snap{panel, grouped};
    // The left edge at 97 is 3 points outside 100, within slack. Being 300 tall, the panel is kept
    // unless isReal says false, and an unknown answer keeps it.
    EXPECT_EQ(keyWindow(snap, 7, tabsOf({10}), realAs(true)), panel);
    EXPECT_EQ(keyWindow(snap, 7, tabsOf({10}), realAs(std::nullopt)), panel);
    EXPECT_EQ(keyWindow(snap, 7, tabsOf({10}), realAs(false)), grouped);
    // Five points out is not covered.
    const Win outside = win(11, 7, {95, 150, 300, 300});
    // isReal says false here yet the panel is returned, so an uncovered window is taken without
    // that answer mattering.
    EXPECT_EQ(keyWindow({outside, grouped}, 7, tabsOf({10}), realAs(false)), outside);
}

TEST_F(KeyWindow, CandidatesInSnapshotOrderOnly) {
    const Win plain = win(20, 7, {1000, 500, 400, 300});
    // plain lies entirely to the right of the grouped window and comes first, so it is taken.
    EXPECT_EQ(keyWindow({plain, grouped}, 7, tabsOf({10}), realAs(true)), plain);
    // Without a pid there is no answer.
    EXPECT_EQ(keyWindow({grouped}, std::nullopt, tabsOf({10}), realAs(true)), std::nullopt);
    // A window on layer 3 is not a candidate, so nothing is returned.
    EXPECT_EQ(keyWindow({win(30, 7, {0, 0, 10, 10}, 3)}, 7, tabsOf({}), realAs(true)), std::nullopt);
}

TEST_F(KeyWindow, CheckedPrefersFocusedGroupedWindow) {
    const Win plain = win(20, 7, {1000, 500, 400, 300});
    const std::vector<Win> snap{plain, grouped};
    int asked = 0;
    // Builds a focus query that returns the given id and counts how often it is called.
    auto focused = [&](std::optional<std::uint32_t> id) {
        return [&asked, id]() {
            ++asked;
            return id;
        };
    };
    // When the candidate is not a tab and the focused window is a tab in the snapshot, that
    // grouped window replaces it. Focus on the candidate itself, or no focus at all, keeps the
    // candidate.
    EXPECT_EQ(keyWindowChecked(plain, snap, 7, tabsOf({10}), focused(10)), grouped);
    EXPECT_EQ(keyWindowChecked(plain, snap, 7, tabsOf({10}), focused(20)), plain);
    EXPECT_EQ(keyWindowChecked(plain, snap, 7, tabsOf({10}), focused(std::nullopt)), plain);
    // Focused grouped window not in the snapshot keeps the candidate.
    EXPECT_EQ(keyWindowChecked(plain, snap, 7, tabsOf({10, 55}), focused(55)), plain);
    // From here on, focus cannot change any answer: the candidate is already a tab, or there are
    // no tabs, no pid or no candidate. So the query must never run.
    asked = 0;
    EXPECT_EQ(keyWindowChecked(grouped, snap, 7, tabsOf({10}), focused(10)), grouped);
    EXPECT_EQ(keyWindowChecked(plain, snap, 7, tabsOf({}), focused(10)), plain);
    EXPECT_EQ(keyWindowChecked(plain, snap, std::nullopt, tabsOf({10}), focused(10)), plain);
    EXPECT_EQ(keyWindowChecked(std::nullopt, snap, 7, tabsOf({10}), focused(10)), std::nullopt);
    EXPECT_EQ(asked, 0) << "focus is asked only when it can change the answer";
}

TEST(WindowSnapshot, ActivationEcho) {
    struct Case {
        std::optional<RaisedWindow> raised;
        std::uint32_t active;
        std::int32_t activePid, frontPid;
        std::uint64_t now;
        bool echo;
    };
    // Window 5 was raised at time 1000, and each case passes a window of 300.
    const RaisedWindow r{5, 1000};
    // An echo needs the active window to be the raised one, the active and front pids to agree,
    // and now to lie within [1000, 1300). So 1299 counts, while 1300 and 999 do not.
    const Case cases[] = {
        {r, 5, 1, 1, 1000, true},
        {r, 5, 1, 1, 1299, true},
        {r, 5, 1, 1, 1300, false},
        {r, 5, 1, 1, 999, false},
        {r, 6, 1, 1, 1100, false},
        {r, 5, 1, 2, 1100, false},
        {std::nullopt, 5, 1, 1, 1100, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isActivationEcho(c.raised, c.active, c.activePid, c.frontPid, c.now, 300), c.echo) << c.now;
    }
}

namespace {

// Wraps key and value pairs into a dictionary Value, the shape of one window-info entry.
platform::cf::Value entry(std::initializer_list<std::pair<const std::string, platform::cf::Value>> fields) {
    return platform::cf::Value(platform::cf::Dictionary(fields));
}

} // namespace

TEST(WindowSnapshot, WinFromInfoReadsDefensively) {
    namespace cf = platform::cf;
    const cf::Value bounds = cf::dictionaryFromRect({10, 20, 300, 200});
    struct Case {
        const char* name;
        cf::Value info;
        std::optional<Win> expected;
    };
    // Number, pid and bounds are required and must have the right type, and a negative number is
    // rejected. Layer and alpha fall back to 0 and 1.0 when missing or of the wrong type. Bounds
    // must convert to a rectangle, and anything but a dictionary yields nothing.
    const Case cases[] = {
        {"complete",
         entry({{"kCGWindowNumber", 7},
                {"kCGWindowOwnerPID", 501},
                {"kCGWindowLayer", 3},
                {"kCGWindowAlpha", 0.5},
                {"kCGWindowBounds", bounds}}),
         Win{7, 501, 3, 0.5, {10, 20, 300, 200}}},
        {"no layer, no alpha",
         entry({{"kCGWindowNumber", 7}, {"kCGWindowOwnerPID", 501}, {"kCGWindowBounds", bounds}}),
         Win{7, 501, 0, 1.0, {10, 20, 300, 200}}},
        {"layer and alpha of the wrong type",
         entry({{"kCGWindowNumber", 7},
                {"kCGWindowOwnerPID", 501},
                {"kCGWindowLayer", "3"},
                {"kCGWindowAlpha", true},
                {"kCGWindowBounds", bounds}}),
         Win{7, 501, 0, 1.0, {10, 20, 300, 200}}},
        {"no bounds", entry({{"kCGWindowNumber", 7}, {"kCGWindowOwnerPID", 501}}), std::nullopt},
        {"bounds not a rectangle",
         entry({{"kCGWindowNumber", 7},
                {"kCGWindowOwnerPID", 501},
                {"kCGWindowBounds", cf::Dictionary{{"X", 1}}}}),
         std::nullopt},
        {"no number", entry({{"kCGWindowOwnerPID", 501}, {"kCGWindowBounds", bounds}}), std::nullopt},
        {"negative number",
         entry({{"kCGWindowNumber", -7}, {"kCGWindowOwnerPID", 501}, {"kCGWindowBounds", bounds}}),
         std::nullopt},
        {"pid of the wrong type",
         entry({{"kCGWindowNumber", 7}, {"kCGWindowOwnerPID", "501"}, {"kCGWindowBounds", bounds}}),
         std::nullopt},
        {"not a dictionary", cf::Value(42), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(winFromInfo(c.info), c.expected) << c.name;
    }
}
