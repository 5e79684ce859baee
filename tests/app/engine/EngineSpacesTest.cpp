/*
 * Checks how a space event is handled. The engine checks after a short delay and splits a group
 * whose windows now stand on two spaces, detaching the ones that left. A shown tab that went full
 * screen yields to the front tab here and returns when it leaves full screen. The check skips a
 * stalled application and waits for a tracked press to end. The fixture adds m2 and records the
 * main display, its current space `home` and its second space `away`.
 */
#include "app/engine/EngineFixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;
using Event = app::WindowWatch::Event;
using Kind = Event::Kind;

namespace {

class Spaces : public test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        m2 = desk->addWindow(mail, {.frame = {400, 250, 700, 500}, .title = "Draft"});
        desk->runUntilIdle();
        display = desk->cgMainDisplay();
        home = *desk->currentSpace(display);
        away = desk->spaces(display).at(1);
    }
    std::uint32_t m2 = 0;
    platform::cg::DisplayId display = 0;
    platform::sim::SpaceId home = 0, away = 0;
};

TEST_F(Spaces, AWindowMovedToAnotherSpaceLeavesItsGroupWhereItStands) {
    group({n1, n2, m1, m2});
    desk->advance(1s);
    desk->moveToSpace(m2, away);
    // The event only starts the check; advancing 300 ms lets it run.
    engine->handle(Event::plain(Kind::space));
    desk->advance(300ms);

    EXPECT_EQ(only().count(), 3);
    EXPECT_FALSE(engine->locateWindow(m2));
    EXPECT_EQ(logged("묶음이 스페이스 둘로 갈라짐, 떼어 냄: 탭 3 ‹Draft›"), 1);
    // The detached m2 stays where the group put it, at the anchor (100,100) with its own 700x500.
    EXPECT_EQ(desk->window(m2).axFrame, Rect(100, 100, 700, 500));
}

TEST_F(Spaces, AGroupOfTwoSplitOneAndOneEnds) {
    group({n1, m1});
    desk->advance(1s);
    desk->moveToSpace(m1, away);
    engine->handle(Event::plain(Kind::space));
    desk->advance(300ms);
    // Losing one of two tabs leaves one, so the group ends and n1 keeps its frame.
    EXPECT_TRUE(engine->groups.empty());
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
}

TEST_F(Spaces, AShownTabInFullScreenGivesWayToTheFrontTabHereAndComesBackAfter) {
    const auto id = group({n1, m1});
    desk->advance(1s);

    desk->enterFullScreen(n1);
    engine->handle(Event::plain(Kind::space));
    desk->advance(300ms);
    // The full-screen tab is marked resting but stays the shown tab, with the bar hidden.
    EXPECT_EQ(only().tabs[0].rest, core::Rest::fullScreen);
    EXPECT_EQ(only().active, 0);
    EXPECT_FALSE(barOf(id)->panelVisible());

    // Back on the home space, the front tab here (index 1) becomes the shown tab and the bar
    // returns.
    desk->switchSpace(display, home);
    engine->handle(Event::plain(Kind::space));
    desk->advance(300ms);
    EXPECT_EQ(only().active, 1);
    EXPECT_EQ(logged("보이는 탭이 전체 화면: 여기 맨 앞 탭을 보이는 탭으로"), 1);
    EXPECT_TRUE(barOf(id)->panelVisible());

    // Leaving full screen clears the rest, makes tab 0 shown again and restores its frame.
    desk->exitFullScreen(n1);
    engine->handle(Event::plain(Kind::space));
    desk->advance(300ms);
    EXPECT_FALSE(only().tabs[0].rest);
    EXPECT_EQ(only().active, 0);
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
}

TEST_F(Spaces, AStalledApplicationsFullScreenTabIsNotAskedAbout) {
    group({n1, m1});
    desk->advance(1s);
    // The rest is set by hand and mail is stalled, so checkSpaces must not query mail. It returns
    // in under 100 ms and leaves the rest alone.
    engine->groups[0].tabs[1].rest = core::Rest::fullScreen;
    desk->hang(mail);
    engine->stall(mail);

    const auto start = desk->nowNanos();
    engine->checkSpaces();
    EXPECT_LT(desk->nowNanos() - start, 100'000'000u);
    EXPECT_EQ(only().tabs[1].rest, core::Rest::fullScreen);
}

TEST_F(Spaces, TheCheckWaitsForAPressToEnd) {
    const auto id = group({n1, m1});
    desk->advance(1s);
    desk->moveToSpace(m1, away);
    // While a press is tracked, the check does nothing for a full second; within 200 ms of the
    // reset it runs and ends the group.
    engine->press = app::Engine::Press{id, n1};
    engine->handle(Event::plain(Kind::space));
    desk->advance(1s);
    EXPECT_EQ(engine->groups.size(), 1u);
    engine->press.reset();
    desk->advance(200ms);
    EXPECT_TRUE(engine->groups.empty());
}

} // namespace
