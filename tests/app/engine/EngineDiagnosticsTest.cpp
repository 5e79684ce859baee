/*
 * Checks the text the engine produces when asked to describe a group, and the static formatter for
 * window-server records. Each listing test builds a group with the fixture, lets a second of
 * virtual time pass, then matches either the whole listing or fragments of it. It also alters tab
 * state, windows or the bar directly, so the listing has something to report.
 */
#include "app/engine/EngineFixture.h"

#include "platform/cg/OwnWindows.h"

#include <limits>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

using Diagnostics = test::EngineTest;

TEST_F(Diagnostics, TheListingComparesEveryWindowWithWhereTheEngineWantsIt) {
    const auto id = group({n1, n2, m1});
    desk->advance(1s);
    // Window numbers appear in the listing as plain decimal text, so expected lines are built with
    // this.
    const auto w = [](std::uint32_t n) { return std::to_string(n); };

    // All three tabs take the first window's frame, 100,100 800x600, so no line carries a mismatch
    // suffix. The group id is cut to its first eight characters, and only the active tab has a
    // star before its index.
    EXPECT_EQ(engine->describeGroup(0), "묶음 0 " + id.toString().substr(0, 8) +
                                            " 자리 100,100 막대 100,70 800 (창 서버 100,70 800)\n" + "  *0 " +
                                            w(n1) + " ‹Groceries› 100,100 800x600 제 800x600\n" + "   1 " +
                                            w(n2) + " ‹Recipes› 100,100 800x600 제 800x600\n" + "   2 " +
                                            w(m1) + " ‹Inbox› 100,100 800x600 제 800x600");

    // An offset of 0.9 point still counts as in place and lists as 100. An offset of 1.5 points
    // lists as 101 and gets the expected frame appended, so fractions are cut, not rounded.
    desk->setFrameByApp(n2, Rect(100.9, 100, 800, 600));
    desk->setFrameByApp(m1, Rect(101.5, 100, 800, 600));
    const auto lines = engine->describeGroup(0);
    EXPECT_NE(lines.find(w(n2) + " ‹Recipes› 100,100 800x600 제 800x600\n"), std::string::npos);
    EXPECT_NE(lines.find(w(m1) + " ‹Inbox› 101,100 800x600 제 800x600  ← 기대 800x600 @100,100"),
              std::string::npos);
}

TEST_F(Diagnostics, RestsMissingWindowsAndAnUnlistedBarAreSaidSo) {
    const auto id = group({n1, n2, m1});
    desk->advance(1s);
    // Tab state is set by hand so the listing has a minimum size and a rest to print for tab 1.
    engine->groups[0].tabs[1].rest = core::Rest::minimized;
    engine->groups[0].tabs[1].minSize = Size{500, 400};
    // Watching stops before the window goes, so no close event takes the tab out of the group.
    // Index 2 therefore stays listed with its window reported missing.
    engine->watch->unwatchWindow(desk->windowElement(m1), mail);
    desk->destroyWindow(m1);
    // The panel goes away on the window-server side only; the engine still holds the bar, so the
    // listing shows the bar and reports its server record missing.
    platform::cg::destroyWindow(barOf(id)->panel);

    const auto lines = engine->describeGroup(0);
    EXPECT_NE(lines.find(" 막대 "), std::string::npos);
    EXPECT_NE(lines.find(" (창 서버 없음)\n"), std::string::npos);
    EXPECT_NE(lines.find("‹Recipes› 100,100 800x600 제 800x600 최소 500x400  쉼(minimized)"),
              std::string::npos);
    EXPECT_NE(lines.find("   2 " + std::to_string(m1) + " 창 없음"), std::string::npos);
}

TEST_F(Diagnostics, ServerRecordsSayWhenAWindowIsOffScreenAndWhenANumberIsNot) {
    // 10.7 becomes 10 and -3.9 becomes -3, so coordinates are cut toward zero. A false visibility
    // flag appends the off-screen marker.
    EXPECT_EQ(app::Engine::serverText({Rect(10.7, -3.9, 200, 30), false}), "10,-3 200 안 보임");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN, and a value as large as 1e15, both print as a question mark, while the width still
    // prints. A true flag adds nothing.
    EXPECT_EQ(app::Engine::serverText({Rect(nan, 1e15, 200, 30), true}), "?,? 200");
}

} // namespace
