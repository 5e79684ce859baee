/*
 * Tests tab marks. renameTab collapses whitespace and line breaks to single spaces, cuts names to
 * 200 characters and removes the mark when the name is blank. setTabColor keeps any name beside
 * the colour, and a mark with neither is dropped. Stale indices or unknown groups change and save
 * nothing. pinTab moves a tab to the end of the pinned run while active keeps pointing at the same
 * window.
 */
#include "app/engine/EngineFixture.h"

using namespace corvane;

namespace {

using Marks = test::EngineTest;

TEST_F(Marks, NamesAndColoursAreTidiedAndKeepEachOther) {
    struct Case {
        std::string name;
        std::function<void(app::Engine&, const core::Uuid&)> change;
        std::optional<core::TabMark> mark;
    };
    // 250 characters, so the cut to 200 is visible.
    const std::string longName(250, 'x');
    const std::vector<Case> cases{
        {"a name", [](auto& e, auto& id) { e.renameTab(id, 1, "Shopping"); }, core::TabMark{"Shopping"}},
        {"lines joined", [](auto& e, auto& id) { e.renameTab(id, 1, std::string("  Week\n\nplan \n")); },
         core::TabMark{"Week plan"}},
        {"cut to 200", [&](auto& e, auto& id) { e.renameTab(id, 1, longName); },
         core::TabMark{std::string(200, 'x')}},
        {"blank removes the mark", [](auto& e, auto& id) { e.renameTab(id, 1, std::string(" \n ")); },
         std::nullopt},
        {"colour keeps the name",
         [](auto& e, auto& id) {
             e.renameTab(id, 1, "Shopping");
             e.setTabColor(id, 1, core::TabColor::green);
         },
         core::TabMark{"Shopping", core::TabColor::green}},
        {"clearing the only colour leaves no mark",
         [](auto& e, auto& id) {
             e.setTabColor(id, 1, core::TabColor::red);
             e.setTabColor(id, 1, std::nullopt);
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh group and ungroups after it, so no mark carries into the next
        // case.
        const auto id = group({n1, n2});
        // Expected marks are checked both in memory and in the state file.
        c.change(*engine, id);
        EXPECT_EQ(only().tabs[1].mark, c.mark);
        EXPECT_EQ(stateFile()->groups[0].tabs[1].mark, c.mark);
        engine->ungroup(id);
    }
}

TEST_F(Marks, StaleIndicesChangeNothingAndSaveNothing) {
    const auto id = group({n1, n2});
    const auto before = saves;
    // Index 2 is past the two tabs and -1 is below zero; with the random id, none of the three
    // calls may save.
    engine->renameTab(id, 2, "x");
    engine->setTabColor(id, -1, core::TabColor::blue);
    engine->renameTab(core::Uuid::random(), 0, "x");
    EXPECT_EQ(saves, before);
    EXPECT_FALSE(only().tabs[0].mark);
}

// Pinning tab 0 (n1) then tab 3 (n3) moves n3 to index 1, right after n1, with active still 0.
// Unpinning n1 moves it behind n3 to index 1 with its mark gone, and active follows it to 1.
TEST_F(Marks, PinningMovesTheTabToTheEdgeOfThePinnedRun) {
    const auto n3 = desk->addWindow(notes, {.frame = {120, 120, 700, 500}, .title = "Notes 3"});
    const auto id = group({n1, n2, m1, n3});
    engine->pinTab(id, 0, true);
    engine->pinTab(id, 3, true);
    EXPECT_EQ(only().tabs[1].windowID, n3);
    EXPECT_EQ(only().tabs[1].mark->pinned, true);
    EXPECT_EQ(only().active, 0);

    const auto bar = barOf(id);
    const auto saved = saves;
    const auto updates = bar->updates.size();
    engine->pinTab(id, 1, true); // already pinned: unchanged, still saved and synced
    EXPECT_EQ(saves, saved + 1);
    EXPECT_GT(bar->updates.size(), updates);

    engine->pinTab(id, 0, false);
    EXPECT_EQ(only().tabs[1].windowID, n1);
    EXPECT_FALSE(only().tabs[1].mark);
    EXPECT_EQ(only().active, 1);
}

} // namespace
