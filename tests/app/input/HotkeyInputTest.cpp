/*
 * Tests HotkeyInput's shortcut tap on its thread. Arrows and number keys select tabs of the front
 * group, backslash toggles split, and keys that are no shortcut pass through. Each run of the
 * callback is written as text such as "7 tab 2" or "7 split 2". A global monitor records the key
 * events that reach the front application, so a swallowed key is one missing from that list. The
 * front group and settings are written through withState, and the last test calls publishFront
 * directly.
 */
#include "Corvane/input/HotkeyInput.h"

#include "platform/workspace/EventMonitor.h"
#include "support/DesktopFixture.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::app;
namespace cg = platform::cg;

namespace {

constexpr std::int64_t left = core::KeyCode::left;
constexpr std::int64_t right = core::KeyCode::right;
constexpr std::int64_t backslash = core::KeyCode::backslash;
constexpr std::int64_t digit1 = 18, digit2 = 19, digit5 = 23;
constexpr std::int64_t letterA = 0;

// The shortcut tap on its real thread over a desktop where the user holds option (the default hotkey
// modifier) and a group of `count` tabs with key 7 is in front; switches are written down as the main
// thread runs them, the keys that get through as the front application sees them.
class HotkeyInputTest : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // The last callback argument is ignored here.
        input = std::make_unique<HotkeyInput>([this](int key, int index, bool toggle, std::uint64_t) {
            runs.push_back(std::to_string(key) + (toggle ? " split " : " tab ") + std::to_string(index));
        });
        platform::workspace::addGlobalMonitor(
            cg::maskBit(cg::keyDown) | cg::maskBit(cg::keyUp), [this](const cg::Event& e) {
                passed.push_back((e.type == cg::keyDown ? "down " : "up ") + std::to_string(e.keyCode()));
            });
        ASSERT_TRUE(input->tap().start());
        arrange();
    }

    // Default settings, group 7 with three tabs at tab 0, option held. through() empties the
    // pass-through list so every test starts from none.
    void arrange() {
        settings([](core::Settings&) {});
        front(FrontGroup{7, 3, 0});
        desk->setFlags(cg::flagOption);
        through();
    }

    void TearDown() override {
        input.reset();
        DesktopFixture::TearDown();
    }

    // publishFront is the same call the hub uses to publish the front app and group, run inside
    // withState.
    void front(std::optional<FrontGroup> group, std::string bundle = "com.example.notes") {
        input->withState([&](HotkeyState& s) { publishFront(s, bundle, group); });
    }
    // Settings start from their defaults, get the change, and are then reduced to the hotkey part
    // by hotkeySettings.
    void settings(const std::function<void(core::Settings&)>& change) {
        core::Settings s;
        change(s);
        input->withState([&](HotkeyState& state) { state.snapshot.settings = core::hotkeySettings(s); });
    }
    void press(std::int64_t key, bool repeat = false) { desk->keyDown(key, repeat); }
    void tap(std::int64_t key) {
        desk->keyDown(key);
        desk->keyUp(key);
    }
    std::vector<std::string> ran() {
        desk->runUntilIdle();
        return std::exchange(runs, {});
    }
    std::vector<std::string> through() {
        desk->runUntilIdle();
        return std::exchange(passed, {});
    }
    // Reads the index the tap has already moved to, which can be ahead of what the main thread has
    // run.
    int active() { return input->state().snapshot.frontGroup->active; }

    std::unique_ptr<HotkeyInput> input;
    std::vector<std::string> runs, passed;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(HotkeyInputTest, ArrowsWrapAroundAndActedOnKeysAreSwallowedWithTheirKeyUps) {
    // From tab 0 of three, left wraps to 2. The next right starts from that moved 2 and wraps to
    // 0.
    tap(left);
    EXPECT_EQ(ran(), Lines{"7 tab 2"}) << "left from the first tab goes to the last";
    tap(right);
    EXPECT_EQ(ran(), Lines{"7 tab 0"}) << "right from the last tab goes to the first";
    EXPECT_TRUE(through().empty()) << "both presses and their key-ups swallowed";

    // This lone key-up passes, since only the key-ups of swallowed downs are eaten.
    desk->keyUp(right);
    EXPECT_EQ(through(), Lines{"up 124"}) << "a key-up without a swallowed key-down passes";

    // With one tab there is nowhere to go, yet the arrows are still swallowed.
    front(FrontGroup{7, 1, 0});
    tap(right);
    EXPECT_TRUE(ran().empty());
    EXPECT_TRUE(through().empty()) << "a group of one tab swallows the arrows and does nothing";
}

TEST_F(HotkeyInputTest, KeysPassWhereTheyAreNoShortcut) {
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"no front group", [this] { front(std::nullopt); }},
        {"a pass-through application",
         [this] { settings([](core::Settings& s) { s.passthroughApps = {"com.example.notes"}; }); }},
        {"more modifiers than the hotkey's", [this] { desk->setFlags(cg::flagOption | cg::flagShift); }},
        {"fewer modifiers than the hotkey's",
         [this] {
             settings([](core::Settings& s) {
                 s.hotkeyModifiers = {core::Modifier::option, core::Modifier::command};
             });
         }},
    };
    for (const auto& c : cases) {
        // Each case changes one condition. SetUp then runs again so the next case starts from a
        // fresh input and the defaults of arrange.
        c.arrange();
        tap(right);
        tap(digit2);
        tap(letterA);
        EXPECT_TRUE(ran().empty()) << c.what;
        EXPECT_EQ(through(), (Lines{"down 124", "up 124", "down 19", "up 19", "down 0", "up 0"})) << c.what;
        SetUp();
    }
}

TEST_F(HotkeyInputTest, NumberKeysSelectOnceAndSwallowWhatTheyCannotDo) {
    // Digit 2 selects index 1, and its repeats and key-up are swallowed. Digit 5 is beyond three
    // tabs, and digit 2 again names the active tab, so neither runs, yet both are swallowed.
    press(digit2);
    press(digit2, true);
    press(digit2, true);
    desk->keyUp(digit2);
    EXPECT_EQ(ran(), Lines{"7 tab 1"}) << "held down: one selection, the repeats swallowed";
    tap(digit5);
    tap(digit2);
    EXPECT_TRUE(ran().empty()) << "beyond the count, or the active tab";
    EXPECT_TRUE(through().empty());

    // With number keys off, digit 1 passes untouched.
    settings([](core::Settings& s) { s.numberKeysEnabled = false; });
    tap(digit1);
    EXPECT_TRUE(ran().empty());
    EXPECT_EQ(through(), (Lines{"down 18", "up 18"}));
}

TEST_F(HotkeyInputTest, HoldingAnArrowStepsThroughTheTabs) {
    // Unlike number keys, arrow repeats step. From tab 0 of four, three presses reach tab 3, and
    // each earlier ran() discards its own step.
    front(FrontGroup{7, 4, 0});
    press(right);
    ran();
    press(right, true);
    ran();
    press(right, true);
    desk->keyUp(right);
    EXPECT_EQ(ran(), Lines{"7 tab 3"});
    EXPECT_TRUE(through().empty());
}

TEST_F(HotkeyInputTest, ALateMainThreadRunsOnlyTheLastOfQuickPresses) {
    // The tap moves active at once and counts each press in inFlight. When the main thread catches
    // up, it runs only the newest, index 3, and still counts all three down.
    front(FrontGroup{7, 4, 0});
    tap(right);
    EXPECT_EQ(active(), 1);
    tap(right);
    EXPECT_EQ(active(), 2);
    tap(right);
    EXPECT_EQ(active(), 3);
    EXPECT_EQ(input->state().inFlight, 3);
    EXPECT_EQ(ran(), Lines{"7 tab 3"});
    EXPECT_EQ(input->state().inFlight, 0) << "the dropped presses are counted down too";
}

TEST_F(HotkeyInputTest, BackslashTogglesSplitOncePerPress) {
    // The split run carries the active index 2, and the repeat does not toggle a second time.
    front(FrontGroup{7, 3, 2});
    press(backslash);
    press(backslash, true);
    desk->keyUp(backslash);
    EXPECT_EQ(ran(), Lines{"7 split 2"});
    EXPECT_TRUE(through().empty());
}

TEST(HotkeyPublish, ARefreshKeepsTheIndexOfPressesInFlight) {
    // With a press in flight, republishing the same group keeps the index the tap moved to. A new
    // key, or an index past the new count, takes the published values. With nothing in flight, the
    // engine's index wins.
    HotkeyState state;
    publishFront(state, "com.example.notes", FrontGroup{7, 4, 0});
    state.snapshot.frontGroup->active = 2; // a press moved it
    state.inFlight = 1;
    publishFront(state, "com.example.notes", FrontGroup{7, 4, 0});
    EXPECT_EQ(state.snapshot.frontGroup, (FrontGroup{7, 4, 2})) << "taken before the press ran";

    publishFront(state, "com.example.notes", FrontGroup{8, 4, 0});
    EXPECT_EQ(state.snapshot.frontGroup, (FrontGroup{8, 4, 0})) << "another group";
    state.snapshot.frontGroup->active = 3;
    publishFront(state, "com.example.notes", FrontGroup{8, 2, 1});
    EXPECT_EQ(state.snapshot.frontGroup, (FrontGroup{8, 2, 1})) << "the old index no longer fits";

    state.inFlight = 0;
    // An empty bundle id with no group clears the front.
    publishFront(state, "", std::nullopt);
    EXPECT_EQ(state.snapshot.frontBundleID, "");
    EXPECT_FALSE(state.snapshot.frontGroup);
    publishFront(state, "com.example.notes", FrontGroup{8, 2, 1});
    state.snapshot.frontGroup->active = 0;
    publishFront(state, "com.example.notes", FrontGroup{8, 2, 1});
    EXPECT_EQ(state.snapshot.frontGroup->active, 1) << "nothing in flight: the engine's index";
}
