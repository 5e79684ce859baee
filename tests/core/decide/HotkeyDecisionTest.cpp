/*
 * Tests hotkeyAction, which turns a key press into selecting a tab index, toggling split,
 * consuming the key, or passing it on. It uses the held modifiers, the repeat flag, the hotkey
 * settings, the front application and the front group's tab count and active index.
 * hotkeySettings, which copies the relevant fields from Settings, is tested too. Digits are looked
 * up in KeyCode::digits by their number, and every case compares the action by equality, printing
 * toString of it on failure.
 */
#include "core/decide/HotkeyDecision.h"

#include <gtest/gtest.h>

#include <climits>

using namespace corvane::core;

namespace {

// Valid for n from 1 to 9, which reads entry n - 1 of KeyCode::digits.
constexpr std::uint16_t digit(int n) {
    return KeyCode::digits[static_cast<std::size_t>(n - 1)];
}
// Used only as a key code that none of the cases treats as a hotkey.
constexpr std::uint16_t letterA = 0;

const ModifierSet option{Modifier::option};
const ModifierSet optionShift{Modifier::option, Modifier::shift};
// The cases show that the defaults require exactly option, with number keys enabled and no
// passthrough apps.
const HotkeySettings defaults{};
const std::string front = "com.example.editor";

} // namespace

TEST(HotkeyDecision, DigitKeyCodesFollowTheAnsiLayout) {
    // The nine codes for keys 1 to 9 are not in ascending order, so digit() has to index the table
    // rather than add to a base code.
    EXPECT_EQ(KeyCode::digits, (std::array<std::uint16_t, 9>{18, 19, 20, 21, 23, 22, 26, 28, 25}));
}

TEST(HotkeyDecision, Cases) {
    HotkeySettings noDigits;
    noDigits.numberKeysEnabled = false;
    HotkeySettings passthrough;
    passthrough.passthroughApps = {front};
    HotkeySettings noModifiers;
    noModifiers.hotkeyModifiers = {};
    HotkeySettings controlOption;
    controlOption.hotkeyModifiers = {Modifier::control, Modifier::option};

    struct Case {
        const char* name;
        std::uint16_t key;
        ModifierSet held;
        bool repeat;
        HotkeySettings settings;
        std::optional<FrontGroup> group;
        HotkeyAction expected;
    };
    // select takes the tab index to pick, while pass and consume are fixed values.
    const auto select = HotkeyAction::select;
    const auto pass = HotkeyAction::pass();
    const auto consume = HotkeyAction::consume();
    // The rows show that the held set must equal the configured modifiers exactly, and an empty
    // configuration never fires. Arrows step the active index and wrap, so left from 0 of 4 gives
    // 3, and a repeated arrow keeps switching. Digit n selects index n - 1, but a digit past the
    // count, the digit of the tab shown, or a repeated digit is consumed. No group, a count of
    // zero or less, or a passthrough front app passes the key.
    const Case cases[] = {
        {"digit 2 selects tab 1", digit(2), option, false, defaults, FrontGroup{3, 0}, select(1)},
        {"extra shift passes", digit(2), optionShift, false, defaults, FrontGroup{3, 0}, pass},
        {"no modifier passes", digit(2), {}, false, defaults, FrontGroup{3, 0}, pass},
        {"both modifiers required", digit(2), option, false, controlOption, FrontGroup{3, 0}, pass},
        {"both modifiers held",
         digit(2),
         {Modifier::control, Modifier::option},
         false,
         controlOption,
         FrontGroup{3, 0},
         select(1)},
        {"left from the first wraps", KeyCode::left, option, false, defaults, FrontGroup{4, 0}, select(3)},
        {"right from the last wraps", KeyCode::right, option, false, defaults, FrontGroup{4, 3}, select(0)},
        {"left steps back", KeyCode::left, option, false, defaults, FrontGroup{4, 2}, select(1)},
        {"arrow in a group of one", KeyCode::right, option, false, defaults, FrontGroup{1, 0}, consume},
        {"repeated arrow keeps switching", KeyCode::right, option, true, defaults, FrontGroup{3, 1},
         select(2)},
        {"digit beyond the last tab", digit(4), option, false, defaults, FrontGroup{3, 0}, consume},
        {"digit of the tab shown", digit(1), option, false, defaults, FrontGroup{3, 0}, consume},
        {"repeated digit", digit(3), option, true, defaults, FrontGroup{3, 0}, consume},
        {"digit 9 reaches the ninth tab", digit(9), option, false, defaults, FrontGroup{9, 0}, select(8)},
        {"backslash toggles split", KeyCode::backslash, option, false, defaults, FrontGroup{2, 0},
         HotkeyAction::toggleSplit()},
        {"repeated backslash", KeyCode::backslash, option, true, defaults, FrontGroup{2, 0}, consume},
        {"number keys off: digit passes", digit(1), option, false, noDigits, FrontGroup{3, 1}, pass},
        {"number keys off: arrow switches", KeyCode::left, option, false, noDigits, FrontGroup{3, 1},
         select(0)},
        {"other key", letterA, option, false, defaults, FrontGroup{3, 0}, pass},
        {"no front group", KeyCode::right, option, false, defaults, std::nullopt, pass},
        {"empty front group", KeyCode::backslash, option, false, defaults, FrontGroup{0, 0}, pass},
        {"negative count", KeyCode::right, option, false, defaults, FrontGroup{-2, 0}, pass},
        {"passthrough app: arrow", KeyCode::right, option, false, passthrough, FrontGroup{3, 0}, pass},
        {"passthrough app: backslash", KeyCode::backslash, option, false, passthrough, FrontGroup{3, 0},
         pass},
        {"no shortcut modifiers, none held", digit(2), {}, false, noModifiers, FrontGroup{3, 0}, pass},
        {"no shortcut modifiers, option held", KeyCode::right, option, false, noModifiers, FrontGroup{3, 0},
         pass},
        // An active index outside the group (a stale snapshot) still yields an index inside it.
        {"active beyond the end, right", KeyCode::right, option, false, defaults, FrontGroup{3, 5},
         select(0)},
        {"active negative, left", KeyCode::left, option, false, defaults, FrontGroup{3, -1}, select(1)},
        {"active at INT_MAX, right", KeyCode::right, option, false, defaults, FrontGroup{3, INT_MAX},
         select(2)},
        {"active at INT_MIN, left", KeyCode::left, option, false, defaults, FrontGroup{3, INT_MIN},
         select(0)},
        {"active beyond the end, digit", digit(1), option, false, defaults, FrontGroup{3, 7}, select(0)},
    };
    // The out-of-range rows match reducing the active index modulo the count before stepping:
    // INT_MAX leaves 1 of 3, so right gives 2, and INT_MIN leaves 1, so left gives 0.
    for (const auto& c : cases) {
        const auto got = hotkeyAction(c.key, c.held, c.repeat, c.settings, front, c.group);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << toString(got);
    }
}

TEST(HotkeyDecision, ReadsTheSettings) {
    Settings settings;
    EXPECT_EQ(hotkeySettings(settings), HotkeySettings{});
    settings.hotkeyModifiers = {Modifier::control};
    settings.numberKeysEnabled = false;
    settings.passthroughApps = {"com.example.game"};
    // The braced order of HotkeySettings is the modifiers, the number-keys flag, then the
    // passthrough apps.
    EXPECT_EQ(hotkeySettings(settings), (HotkeySettings{{Modifier::control}, false, {"com.example.game"}}));
    const ModifierSet control{Modifier::control};
    // hotkeyAction also accepts a Settings directly: with control set and number keys off, right
    // selects 1, digit 2 passes, and the passthrough app passes.
    EXPECT_EQ(hotkeyAction(KeyCode::right, control, false, settings, front, FrontGroup{2, 0}),
              HotkeyAction::select(1));
    EXPECT_EQ(hotkeyAction(digit(2), control, false, settings, front, FrontGroup{2, 0}),
              HotkeyAction::pass());
    EXPECT_EQ(hotkeyAction(KeyCode::right, control, false, settings, "com.example.game", FrontGroup{2, 0}),
              HotkeyAction::pass());
}
