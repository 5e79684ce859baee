/*
 * Checks how the engine reacts to window-watch events. These include an application ending, hiding
 * or showing, Space and screen changes, launches, stray pointer events and closed windows. Events
 * come either from simulated desktop actions followed by a run of the queue, or are handed to the
 * engine directly through factory-built events. The fixture adds a second Mail window, so two
 * groups can each hold a tab of Notes.
 */
#include "app/engine/EngineFixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;
using Event = app::WindowWatch::Event;
using Kind = Event::Kind;

namespace {

class Events : public test::EngineTest {
public:
    // The engine already exists here, so the queue is run to let it see the new window before any
    // test groups it.
    void SetUp() override {
        EngineTest::SetUp();
        m2 = desk->addWindow(mail, {.frame = {400, 250, 600, 450}, .title = "Draft"});
        desk->runUntilIdle();
    }
    std::uint32_t m2 = 0;
};

// Each group holds one Notes tab, so ending Notes dissolves both. Each leaves one Mail window,
// which goes back to its frame from before grouping.
TEST_F(Events, AnApplicationQuittingDissolvesEveryGroupItHeldATabOf) {
    group({n1, m1});
    group({n2, m2});
    // A closed-window entry for Notes is seeded, so the test can check that termination drops it.
    engine->closed.remember(n1, notes, Rect(0, 0, 10, 10), Rect(0, 0, 10, 10));
    ASSERT_EQ(engine->apps->name(notes), "Notes");
    desk->quit(notes);

    engine->handle(Event::application(Kind::terminated, notes));

    EXPECT_TRUE(engine->groups.empty());
    EXPECT_EQ(gone.size(), 2u);
    EXPECT_EQ(frame(m1), Rect(300, 200, 700, 500));
    EXPECT_EQ(frame(m2), Rect(400, 250, 600, 450));
    EXPECT_TRUE(std::none_of(engine->closed.entries().begin(), engine->closed.entries().end(),
                             [](const auto& e) { return e.pid == notes; }));
    EXPECT_EQ(engine->apps->name(notes), "") << "the cached name outlived its application";
    EXPECT_EQ(logged("앱 꺼짐: 탭 0"), 2);
    EXPECT_TRUE(stateFile()->groups.empty());
}

// A leftover is a tab the engine could not put back. Once its application quits, nothing can
// restore it, and the engine saves once to drop it from the state file.
TEST_F(Events, AnApplicationWhoseOnlyTraceIsALeftoverTabLeavesTheStateFile) {
    engine->leftovers.emplace_back(
        core::Uuid::random(),
        std::vector{core::Tab(notes, n1, "com.example.notes", "", Rect(0, 30, 300, 200))}, 0, Point{0, 30});
    desk->quit(notes);
    desk->runUntilIdle();
    EXPECT_TRUE(engine->leftovers.empty());
    EXPECT_EQ(saves, 1);
}

TEST_F(Events, HidingAndShowingAnApplicationRestsAndWakesItsTabs) {
    const auto id = group({n1, m1}, 1);
    const int before = saves;
    // Showing an application that was never hidden must not cost a save.
    engine->handle(Event::application(Kind::shown, notes));
    EXPECT_EQ(saves, before);

    desk->hide(notes);
    desk->runUntilIdle();
    EXPECT_EQ(only().tabs[0].rest, core::Rest::hidden);

    desk->unhide(notes);
    desk->runUntilIdle();
    EXPECT_FALSE(only().tabs[0].rest);
    EXPECT_EQ(logged("깨움: ‹Groceries›"), 1);
    // Index 1 is Mail's tab, so waking the Notes tab leaves the shown tab as it was.
    EXPECT_EQ(only().active, 1);
    EXPECT_TRUE(barOf(id)->panelVisible());
}

TEST_F(Events, ASpaceChangePutsLeftoversBackAtOnce) {
    engine->leftovers.emplace_back(
        core::Uuid::random(),
        std::vector{core::Tab(notes, n1, "com.example.notes", "", Rect(0, 30, 300, 200))}, 0, Point{0, 30});
    // A Space change restores the leftover's recorded frame at once, without waiting.
    engine->handle(Event::plain(Kind::space));
    desk->runUntilIdle();
    EXPECT_EQ(frame(n1), Rect(0, 30, 300, 200));
    EXPECT_TRUE(engine->leftovers.empty());
}

TEST_F(Events, AScreenChangeFitsEveryGroupASecondLater) {
    const auto id = group({n1, m1});
    desk->advance(1s);
    engine->handle(Event::plain(Kind::screens));
    EXPECT_EQ(logged("화면 구성 바뀜"), 1);
    // Screen changes open a four-second window, counted in nanoseconds from the event.
    EXPECT_EQ(engine->screensUntil, desk->nowNanos() + 4'000'000'000);

    // Taken for the engine's own echo, so only the refit after the screen change picks the move up.
    engine->oursUntil = desk->nowNanos() + 500'000'000;
    desk->setFrameByApp(n1, Rect(140, 120, 800, 600));
    // 900 ms after the event the refit has not run; by 1.1 s it has taken the moved frame as the
    // anchor and moved the other tab to match.
    desk->advance(900ms);
    EXPECT_EQ(only().anchor, (Point{100, 100}));
    desk->advance(200ms);
    EXPECT_EQ(only().anchor, (Point{140, 120}));
    EXPECT_EQ(frame(m1), Rect(140, 120, 800, 600));
    (void)id;
}

TEST_F(Events, LaunchesAndStrayPointerEventsChangeNothing) {
    group({n1, m1});
    const auto before = engine->groups;
    const int savesBefore = saves;
    // Pid 777 belongs to no simulated application.
    engine->handle(Event::application(Kind::launched, 777));
    engine->handle(Event::plain(Kind::mouseDragged));
    engine->handle(Event::plain(Kind::mouseUp));
    desk->advance(1s);
    EXPECT_EQ(engine->groups, before);
    EXPECT_EQ(saves, savesBefore);
}

TEST_F(Events, ReleasingADraggedGroupSettlesItShortlyAfter) {
    const auto id = group({n1, m1});
    // Setting the dragged group by hand stands in for a drag, so mouse-up finds a group to settle.
    engine->dragging = id;
    engine->handle(Event::plain(Kind::mouseUp));
    EXPECT_EQ(engine->settleWork.count(id), 1u);
    // The settle is scheduled for less than 60 ms after release.
    desk->advance(60ms);
    EXPECT_EQ(engine->settleWork.count(id), 0u);
}

TEST_F(Events, AClosedWindowLeavesItsGroup) {
    group({n1, n2, m1});
    desk->destroyWindow(n2);
    desk->runUntilIdle();
    EXPECT_EQ(only().count(), 2);
    // The log names the index the closed tab had, here 1.
    EXPECT_EQ(logged("창 닫힘: 탭 1"), 1);
}

} // namespace
