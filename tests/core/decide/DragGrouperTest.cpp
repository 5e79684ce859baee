/*
 * Tests DragGrouper, a state machine fed pointer-down, drag, modifier, tick and up events while a
 * window is dragged. It returns actions that show or hide a drop preview and, on release over a
 * previewed target, group the dragged window with that target. A fixed desk of screen windows
 * supplies the candidates under the pointer, named states are derived from the grouper's
 * observable fields, and each table row replays a prefix of events, sends one more, then compares
 * the actions, the state and optionally the hold start.
 */
#include "core/decide/DragGrouper.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <utility>

using namespace corvane;
using namespace corvane::core;

namespace {

// The desk: the dragged window D spans everything (and must be skipped), a non-groupable panel N lies in
// front of window A, B stands beside A, and G1, G2 are two windows of the group with key 7.
const ScreenWindow D{10, {0, 0, 3000, 3000}, true, std::nullopt};
// The fields are the window number, the frame as x, y, width and height, whether the window can be
// grouped, and the key of the group holding it, if any.
const ScreenWindow N{5, {100, 100, 100, 100}, false, std::nullopt};
const ScreenWindow A{1, {0, 0, 400, 300}, true, std::nullopt};
const ScreenWindow B{2, {500, 0, 400, 300}, true, std::nullopt};
const ScreenWindow G1{3, {0, 400, 400, 300}, true, 7};
const ScreenWindow G2{4, {500, 400, 400, 300}, true, 7};
// Order matters: a point inside several frames resolves to the earliest listed window other than
// the dragged one, so overN finds the panel N, which blocks A behind it.
const std::vector<ScreenWindow> desk{D, N, A, B, G1, G2};

constexpr Point overA{50, 50};
constexpr Point overN{150, 150}; // N in front of A
constexpr Point overB{600, 50};
constexpr Point overG1{50, 450};
constexpr Point overG2{600, 450};
constexpr Point overNothing{2000, 2000}; // only the dragged window itself

// Defaults to D, which is groupable and in no group, so the grouper starts tracking the drag.
DragEvent press(std::optional<ScreenWindow> w = D) {
    return DragEvent::down(w);
}
// The flag passed to DragEvent::drag is true here and false in still, where only the pointer moves
// and the window stays put; every sample carries the whole desk.
DragEvent move(Point p, double t, ModifierSet keys = {}) {
    return DragEvent::drag(p, t, std::move(keys), true, desk);
}
DragEvent still(Point p, double t) {
    return DragEvent::drag(p, t, {}, false, desk);
}
DragEvent keys(ModifierSet keys, double t) {
    return DragEvent::modifiers(std::move(keys), t);
}
DragEvent tick(double t) {
    return DragEvent::tick(t);
}
DragEvent release() {
    return DragEvent::up();
}

const DragAction hide = DragAction::hidePreview();
DragAction preview(DropTarget t) {
    return DragAction::preview(t);
}
// A grouped window is named by its group key, not its window number, so G1 and G2 give the same
// target.
const DropTarget targetA = DropTarget::window(A.id);
const DropTarget targetB = DropTarget::window(B.id);
const DropTarget targetG = DropTarget::group(7);

// The named states are defined by the grouper's fields.
std::string state(const DragGrouper& g) {
    // Checked in order: no dragged window is Idle, not yet moved is Pressed, a shown preview is
    // Previewing, and otherwise a candidate means a hold is counting.
    if (!g.dragged()) {
        return "Idle";
    }
    if (!g.moved()) {
        return "Pressed";
    }
    if (g.isPreviewing()) {
        return "Previewing";
    }
    return g.target() ? "Holding" : "Moving";
}

// Names each action only by its kind, for failure messages; targets and window numbers are not
// printed.
std::string describe(const DragActions& actions) {
    std::string out;
    for (const auto& a : actions) {
        if (std::holds_alternative<DragAction::HidePreview>(a.value)) {
            out += "hide ";
        } else if (std::holds_alternative<DragAction::Preview>(a.value)) {
            out += "preview ";
        } else {
            out += "group ";
        }
    }
    return out;
}

// Builds a grouper with the given hold time and optional required modifier, then replays the
// events, discarding their actions.
DragGrouper feed(const std::vector<DragEvent>& events, double hold = 0.4,
                 std::optional<Modifier> modifier = std::nullopt) {
    DragGrouper g(hold, modifier);
    for (const auto& e : events) {
        g.handle(e);
    }
    return g;
}

// One row of a transition table: the events that lead to the from-state, the event, and what follows.
struct Transition {
    const char* name;
    std::vector<DragEvent> before;
    DragEvent event;
    DragActions actions;
    const char* to;
    // The defaults match those of feed: a hold of 0.4 and no required modifier.
    double hold = 0.4;
    std::optional<Modifier> modifier = std::nullopt;
    // When set, the hold start expected after the event; rows without it leave since unchecked.
    std::optional<double> since = std::nullopt;
};

void expectTransitions(const std::vector<Transition>& cases) {
    for (const auto& c : cases) {
        // Each row builds a fresh grouper, so no state carries over between rows.
        DragGrouper g = feed(c.before, c.hold, c.modifier);
        const auto actions = g.handle(c.event);
        EXPECT_EQ(actions, c.actions) << c.name << ": got " << describe(actions);
        EXPECT_EQ(state(g), c.to) << c.name;
        if (c.since) {
            EXPECT_DOUBLE_EQ(g.since(), *c.since) << c.name;
        }
    }
}

} // namespace

TEST(DragGrouper, StartsIdle) {
    const DragGrouper g(0.4, std::nullopt);
    EXPECT_EQ(state(g), "Idle");
    // Before any event, since reports 0 and the modifier set is empty.
    EXPECT_EQ(g.since(), 0);
    EXPECT_TRUE(g.mods().empty());
}

TEST(DragGrouper, Transitions) {
    // The move over A at 10.0 starts the hold; previewingA adds a tick at 10.5, past 10.4, so the
    // preview is already showing.
    const std::vector<DragEvent> holdingA{press(), move(overA, 10.0)};
    const std::vector<DragEvent> previewingA{press(), move(overA, 10.0), tick(10.5)};
    // The rows show that a down starts tracking only on a groupable window in no group, and a down
    // while previewing first hides the preview. A preview appears once the time since the hold
    // start reaches the hold, exactly at 10.4, whether the event is a tick, a drag or a key
    // change, and on the first move when the hold is 0. A new candidate hides the preview and
    // restarts the hold, and only an up while previewing emits group, after hide.
    expectTransitions({
        {"down on an ungrouped groupable window", {}, press(), {}, "Pressed"},
        {"down on a grouped window", {}, press(G1), {}, "Idle"},
        {"down on an ungroupable window", {}, press(N), {}, "Idle"},
        {"down on no window", {}, press(std::nullopt), {}, "Idle"},
        {"down while previewing (lost up)", previewingA, press(), {hide}, "Pressed"},
        {"down on nothing while previewing", previewingA, press(std::nullopt), {hide}, "Idle"},
        {"drag without down", {}, move(overA, 10), {}, "Idle"},
        {"tick without down", {}, tick(10), {}, "Idle"},
        {"keys without down", {}, keys({Modifier::shift}, 10), {}, "Idle"},
        {"drag after down on a group", {press(G1)}, move(overA, 10), {}, "Idle"},
        {"drag inside content", {press()}, still(overA, 10), {}, "Pressed"},
        {"tick while pressed", {press()}, tick(99), {}, "Pressed"},
        {"moved over nothing", {press()}, move(overNothing, 10), {}, "Moving"},
        {"moved over a window", {press()}, move(overA, 10), {}, "Holding"},
        {"moved over a window with no hold", {press()}, move(overA, 10), {preview(targetA)}, "Previewing", 0},
        {"tick while moving", {press(), move(overNothing, 10)}, tick(99), {}, "Moving"},
        {"hold not yet reached", holdingA, tick(10.39), {}, "Holding"},
        {"hold reached exactly", holdingA, tick(10.4), {preview(targetA)}, "Previewing"},
        {"hold reached by a drag", holdingA, move(overA, 10.4), {preview(targetA)}, "Previewing"},
        {"hold reached by a key change",
         holdingA,
         keys({Modifier::command}, 10.4),
         {preview(targetA)},
         "Previewing"},
        {"other candidate restarts the hold", holdingA, move(overB, 10.3), {}, "Holding"},
        {"holding, no candidate", holdingA, move(overNothing, 10.3), {}, "Moving"},
        {"previewing, same candidate", previewingA, move(overA, 10.6), {}, "Previewing"},
        {"previewing, tick", previewingA, tick(11), {}, "Previewing"},
        {"previewing, other candidate", previewingA, move(overB, 10.6), {hide}, "Holding"},
        {"previewing, other candidate with no hold",
         {press(), move(overA, 10.0)},
         move(overB, 10.6),
         {hide, preview(targetB)},
         "Previewing",
         0},
        {"previewing, no candidate", previewingA, move(overNothing, 10.6), {hide}, "Moving"},
        {"previewing, panel in front", previewingA, move(overN, 10.6), {hide}, "Moving"},
        {"up while previewing", previewingA, release(), {hide, DragAction::group(D.id, targetA)}, "Idle"},
        {"up while holding", holdingA, release(), {}, "Idle"},
        {"up while pressed", {press()}, release(), {}, "Idle"},
        {"up while idle", {}, release(), {}, "Idle"},
    });
}

TEST(DragGrouper, TransitionsWithARequiredKey) {
    const ModifierSet shift{Modifier::shift};
    const auto shiftKey = Modifier::shift;
    // With a required modifier, every event without the key moves the hold start to its own time:
    // tick(20) gives since 20, and after tick(11.0) and shift at 11.1 the preview waits until
    // 11.4. Losing the key while previewing hides the preview and falls back to Holding, with
    // since at that event.
    expectTransitions({
        {"hold without the key never previews",
         {press(), move(overA, 10.0)},
         tick(20),
         {},
         "Holding",
         0.4,
         shiftKey,
         20},
        {"hold counts from the last event without the key",
         {press(), move(overA, 10.0), tick(11.0), keys(shift, 11.1)},
         tick(11.39),
         {},
         "Holding",
         0.4,
         shiftKey,
         11.0},
        {"key held long enough",
         {press(), move(overA, 10.0), tick(11.0), keys(shift, 11.1)},
         tick(11.4),
         {preview(targetA)},
         "Previewing",
         0.4,
         shiftKey,
         11.0},
        {"key held from the start",
         {press(), move(overA, 10.0, shift)},
         move(overA, 10.4, shift),
         {preview(targetA)},
         "Previewing",
         0.4,
         shiftKey,
         10.0},
        {"releasing the key hides the preview",
         {press(), move(overA, 10.0, shift), tick(10.5)},
         keys({}, 10.6),
         {hide},
         "Holding",
         0.4,
         shiftKey,
         10.6},
        {"a drag without the key hides the preview",
         {press(), move(overA, 10.0, shift), tick(10.5)},
         move(overA, 10.6),
         {hide},
         "Holding",
         0.4,
         shiftKey,
         10.6},
        {"keys while pressed are not recorded", {press()}, keys(shift, 10), {}, "Pressed", 0.4, shiftKey, 0},
    });
}

TEST(DragGrouper, KeysWhilePressedAreNotRecorded) {
    DragGrouper g = feed({press(), keys({Modifier::shift}, 10)}, 0.4, Modifier::shift);
    EXPECT_TRUE(g.mods().empty());
    g.handle(still(overA, 10.1));
    // A drag sample records its keys even before the window moves.
    g.handle(DragEvent::drag(overA, 10.2, {Modifier::option}, false, desk));
    // The set ends holding only option, because the shift from the key event sent while Pressed
    // was never stored.
    EXPECT_EQ(g.mods(), ModifierSet{Modifier::option});
}

TEST(DragGrouper, ReleasingTheKeyThenTheButtonGroupsNothing) {
    DragGrouper g = feed({press(), move(overA, 10.0, {Modifier::shift}), tick(10.5)}, 0.4, Modifier::shift);
    ASSERT_TRUE(g.isPreviewing());
    EXPECT_EQ(g.handle(keys({}, 10.6)), (DragActions{hide}));
    // With the preview already hidden, the up has nothing to group with and returns no actions.
    EXPECT_EQ(g.handle(release()), DragActions{});
    EXPECT_EQ(state(g), "Idle");
}

// G1 and G2 share group key 7, so moving between them keeps since at 10.0 and the preview comes at
// 10.4. Moving from A to B restarts the hold at 10.2, so nothing shows at 10.59 and the preview
// comes at 10.6.
TEST(DragGrouper, SameGroupKeepsTheHoldOtherWindowRestartsIt) {
    DragGrouper g = feed({press(), move(overG1, 10.0)});
    EXPECT_EQ(g.target(), targetG);
    EXPECT_EQ(g.handle(move(overG2, 10.2)), DragActions{});
    EXPECT_EQ(g.since(), 10.0);
    EXPECT_EQ(g.handle(tick(10.4)), (DragActions{preview(targetG)}));

    g = feed({press(), move(overA, 10.0)});
    g.handle(move(overB, 10.2));
    EXPECT_EQ(g.target(), targetB);
    EXPECT_EQ(g.since(), 10.2);
    EXPECT_EQ(g.handle(tick(10.59)), DragActions{});
    EXPECT_EQ(g.handle(tick(10.6)), (DragActions{preview(targetB)}));
}

// Only still samples follow the press, so the grouper never leaves Pressed and every action list
// is empty, the ticks and the release included, even as the pointer crosses from A to B.
TEST(DragGrouper, WindowThatNeverMovesYieldsNothing) {
    DragGrouper g(0.4, std::nullopt);
    std::vector<DragActions> all{g.handle(press())};
    for (double t = 10; t < 12; t += 0.1) {
        all.push_back(g.handle(still(t < 11 ? overA : overB, t)));
        all.push_back(g.handle(tick(t)));
    }
    all.push_back(g.handle(release()));
    for (const auto& actions : all) {
        EXPECT_TRUE(actions.empty());
    }
}

// hold is a public field read at each check: after 0.2 of holding, lowering it to 0.1 makes the
// very next tick show the preview.
TEST(DragGrouper, ChangedHoldCountsAtTheNextCheck) {
    DragGrouper g = feed({press(), move(overA, 10.0)});
    EXPECT_EQ(g.handle(tick(10.2)), DragActions{});
    g.hold = 0.1;
    EXPECT_EQ(g.handle(tick(10.2)), (DragActions{preview(targetA)}));
}

// A spans x from 0 to 400 with 400 excluded, so {400, 50} touches only the dragged window D and
// gives no target, while the corner {0, 0} lies inside A.
TEST(DragGrouper, PointOnTheRightEdgeIsOutside) {
    DragGrouper g = feed({press(), move({400, 50}, 10.0)});
    EXPECT_EQ(g.target(), std::nullopt);
    g.handle(move({0, 0}, 10.1));
    EXPECT_EQ(g.target(), targetA);
}

// A NaN pointer matches no window, so the grouper stays Moving. A NaN time starts a hold that no
// later tick completes, until a sample over B at 21 starts a new hold that has passed 0.4 by 21.5.
TEST(DragGrouper, NonFinitePointerOrTimeNeverPreviews) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    DragGrouper g = feed({press(), move({nan, nan}, 10.0)});
    EXPECT_EQ(state(g), "Moving");
    g = feed({press(), move(overA, nan)});
    EXPECT_EQ(g.handle(tick(20)), DragActions{});
    // A sane sample over another window starts a fresh hold.
    g.handle(move(overB, 21));
    EXPECT_EQ(g.handle(tick(21.5)), (DragActions{preview(targetB)}));
}

// DropTarget works as an unordered_set key: the repeated targetA collapses, leaving four, and
// window 7 differs from group 7.
TEST(DragGrouper, TargetsAreHashable) {
    const std::unordered_set<DropTarget> set{targetA, targetB, targetG, DropTarget::group(1), targetA};
    EXPECT_EQ(set.size(), 4u);
    EXPECT_NE(DropTarget::window(7), DropTarget::group(7));
}
