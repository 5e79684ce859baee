/*
 * Checks the engine's bookkeeping: the event log cap, saving groups before leftovers, a failed
 * save that is still counted, finding an element through cached handles, matching remembered
 * snapped sizes, a window vanishing mid-batch, per-tab sizes in fit mode, and a group's room on a
 * second display.
 */
#include "app/engine/EngineFixture.h"

#include "platform/dispatch/Dispatch.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;
using corvane::Size;

namespace {

using State = test::EngineTest;

TEST_F(State, TheLogKeepsTheLast300Lines) {
    for (int i = 0; i < 301; ++i) {
        engine->log("줄 " + std::to_string(i));
    }
    ASSERT_EQ(engine->events.size(), 300u);
    EXPECT_TRUE(engine->events.front().ends_with(" 줄 1"));
    EXPECT_TRUE(engine->events.back().ends_with(" 줄 300"));
}

TEST_F(State, SavingWritesTheGroupsBeforeTheLeftovers) {
    engine->save();
    ASSERT_TRUE(stateFile());
    EXPECT_TRUE(stateFile()->groups.empty());
    EXPECT_EQ(saves, 1);

    const auto id = group({n1, m1});
    // The leftover is saved after the group, at index 1, but is not a group, so locateWindow does
    // not find n2.
    engine->leftovers.emplace_back(
        core::Uuid::random(),
        std::vector{core::Tab(notes, n2, "com.example.notes", "", Rect(0, 30, 300, 200))}, 0, Point{0, 30});
    engine->save();
    const auto state = stateFile();
    ASSERT_EQ(state->groups.size(), 2u);
    EXPECT_EQ(state->groups[0].id, id);
    EXPECT_EQ(state->groups[1].tabs[0].windowID, n2);
    EXPECT_FALSE(engine->locateWindow(n2));
}

TEST_F(State, AFailedSaveIsLoggedAndStillTellsTheOwner) {
    // A directory at the state file's path makes the write fail; the owner is still told, and the
    // system log gets a failure line.
    std::filesystem::create_directories(core::SavedState::file());
    const int before = saves;
    engine->save();
    EXPECT_EQ(saves, before + 1);
    ASSERT_FALSE(systemLog.empty());
    EXPECT_TRUE(systemLog.back().starts_with("Corvane: 상태 저장 실패 ")) << systemLog.back();
}

TEST_F(State, AnElementWithoutAWindowNumberIsFoundThroughTheCachedHandles) {
    group({n1, m1});
    const auto element = desk->windowElement(m1);
    // With the window-number query failing, m1 is still found through the cached handles at tab
    // index 1, and never under the wrong application.
    desk->overrideWindowNumber(m1, std::pair{platform::ax::failure, 0u});
    const auto found = engine->locateElement(element, mail);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->second, 1);
    EXPECT_FALSE(engine->locateElement(element, notes));
}

TEST_F(State, RememberedSizesMatchWithinHalfAPoint) {
    // n1 remembers asking 800x600 and getting 790x594. A size within half a point of the ask
    // matches; 800.5 does not, and then expectedSize, like a window with no entry, returns the
    // size as given.
    engine->snapped[n1] = {Size{800, 600}, Size{790, 594}};
    EXPECT_EQ(engine->snappedCap(n1, {800.4, 599.6}), (Size{790, 594}));
    EXPECT_FALSE(engine->snappedCap(n1, {800.5, 600}));
    EXPECT_EQ(engine->expectedSize(n1, {800.5, 600}), (Size{800.5, 600}));
    EXPECT_EQ(engine->expectedSize(n2, {800, 600}), (Size{800, 600}));
}

TEST_F(State, AWindowThatDisappearsDuringABatchHoldsNothingUp) {
    engine->perTabSize = true;
    const auto id = engine->createGroup(
        {n1, n2, m1}, 0, std::vector<Size>{{800, 600}, {700, 500}, {600, 400}}, std::nullopt, {});
    desk->advance(1s);
    engine->hiddenMode = core::HiddenMode::fit;
    // Notes answers 10 ms late, and n2 is destroyed at 5 ms while the batch is still on n1.
    desk->answerSlowly(notes, 10ms);
    // n2 goes while the batch is still setting n1.
    desk->after(5ms, [&] { desk->destroyWindow(n2); });

    const auto start = desk->nowNanos();
    const auto line = engine->switchTab(id, 2, std::nullopt);

    // The batch finishes in under 200 ms, does not stall notes, and leaves a two-tab group in
    // memory and in the saved state.
    EXPECT_EQ(line.find("한도넘음"), std::string::npos) << line;
    EXPECT_LT(desk->nowNanos() - start, 200'000'000u) << line;
    EXPECT_FALSE(engine->isStalled(notes));
    desk->runUntilIdle();
    EXPECT_EQ(only().count(), 2);
    EXPECT_EQ(stateFile()->groups[0].tabs.size(), 2u);
}

TEST_F(State, InFitModeHiddenTabsKeepTheirOwnSizes) {
    // In fit mode each hidden tab keeps its own size, so m1 stays 600x400.
    engine->hiddenMode = core::HiddenMode::fit;
    engine->perTabSize = true;
    engine->createGroup({n1, m1}, 0, std::vector<Size>{{800, 600}, {600, 400}}, std::nullopt, {});
    desk->advance(1s);
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
    EXPECT_EQ(frame(m1), Rect(100, 100, 600, 400));
    // Switching to park and laying out again leaves n1 where it is.
    engine->hiddenMode = core::HiddenMode::park;
    engine->layout(only().id, false, 0);
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
}

TEST_F(State, AGroupOnTheSecondDisplayTakesItsRoomThere) {
    // The second display runs from x = 1440 to 3360, so the room is 3360-1500 = 1860 wide,
    // measured from the anchor's x.
    desk->addDisplay({.frame = {1440, 0, 1920, 1080}});
    const auto a = desk->addWindow(notes, {.frame = {1500, 100, 800, 600}});
    const auto b = desk->addWindow(mail, {.frame = {1600, 200, 700, 500}});
    desk->runUntilIdle();

    group({a, b});

    EXPECT_EQ(only().anchor, (Point{1500, 100}));
    ASSERT_TRUE(only().room);
    EXPECT_EQ(only().room->width, 3360 - 1500);
    EXPECT_EQ(frame(b), Rect(1500, 100, 800, 600));
}

} // namespace
