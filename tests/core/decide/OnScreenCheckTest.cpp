/*
 * Exercises the on-screen check, which compares a window snapshot listed front to back with a
 * probe describing a tab switch and a baseline order of foreign windows, and returns the set of
 * issues it finds. One table-driven test builds variants of a single good snapshot, each changing
 * one thing, and names the exact issue set expected. Further tests cover othersOrder, which
 * produces the baseline order that issues compares against. The last test covers the round trip
 * between issues and their texts, and which issues count as notes rather than faults.
 */
#include "core/decide/OnScreenCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace corvane;
using namespace corvane::core;

namespace corvane::core {
// Lets gtest print an Issue by its text in failure output instead of as raw bytes.
void PrintTo(Issue issue, std::ostream* os) {
    *os << toString(issue);
}
} // namespace corvane::core

namespace {

// Matches the probe's zarnPID, and windows with this pid are left out of the check, as the
// own-window-in-front case shows.
constexpr std::int32_t ownPID = 99;
constexpr std::int32_t otherPID = 7;
constexpr std::uint32_t barID = 50;

// Defaults give a normal shown window on layer 0 with alpha 1. Cases pass alpha 0, alpha NaN or
// another layer to make a window not count.
Win win(std::uint32_t id, std::int32_t pid, Rect rect, int layer = 0, double alpha = 1) {
    return Win{.id = id, .pid = pid, .layer = layer, .alpha = alpha, .rect = rect};
}

// The 800 by 600 size matches the probe's oldSize, so a tab filling this frame counts as
// unresized.
const Rect frame{100, 100, 800, 600};
const Rect barFrame{100, 72, 800, 28}; // its bottom edge meets the top of the frame
// Starts at x 1000, past the frame's right edge at 900, so it overlaps neither the frame nor the
// bar.
const Rect elsewhere{1000, 100, 300, 300};

// Describes a switch from tab 1 to tab 2 in a group of tabs 1, 2 and 3, with the remembered old
// size equal to the frame's.
Probe probe() {
    return Probe{
        .group = {1, 2, 3}, .old = 1, .new_ = 2, .bar = barID, .zarnPID = ownPID, .oldSize = {800, 600}};
}

// A switch from tab 1 to tab 2 that went right: bar, shown tab, hidden tabs, then two other windows.
std::vector<Win> good() {
    // Tab 1 sits inside the frame and tab 3 fills it. Tab 3 and window 11 have pids other than
    // otherPID, yet othersOrder still leaves tab 3 out and keeps 11, giving the baseline {10, 11}.
    return {win(barID, ownPID, barFrame),           win(2, otherPID, frame),
            win(1, otherPID, {110, 110, 400, 300}), win(3, 8, frame),
            win(10, otherPID, elsewhere),           win(11, 12, frame)};
}

// Joins the found issue texts with "; " so a failing case shows what came out.
std::string names(const std::set<Issue>& found) {
    std::string out;
    for (Issue i : found) {
        out += toString(i) + "; ";
    }
    return out;
}

// One row of the table: the snapshot and probe passed to issues, the baseline of foreign windows,
// and the whole issue set expected.
struct Case {
    std::string name;
    std::vector<Win> snapshot;
    Probe probe;
    std::vector<std::uint32_t> baseline;
    std::set<Issue> expected;
};

} // namespace

TEST(OnScreenCheck, Findings) {
    const Probe p = probe();
    auto noBar = p;
    noBar.bar.reset();
    auto oldInFront = good();
    // Puts old tab 1 directly behind the bar, in front of tab 2.
    std::swap(oldInFront[1], oldInFront[2]);
    // Giving the old tab the full frame keeps its size equal to the remembered 800 by 600, so the
    // case expects no issue.
    oldInFront[1].rect = frame;
    auto remembersWider = p;
    // The remembered width becomes 801 while the old tab is 800 wide, so the same snapshot now
    // reports oldResized.
    remembersWider.oldSize.width = 801;
    auto thirdInFront = good();
    // Swaps tab 2 with tab 3, so a tab other than the new one is frontmost and wrongTop is
    // expected.
    std::swap(thirdInFront[1], thirdInFront[3]);
    auto slightlyWider = good();
    // Runs from 99.5 to 900.5, half a point past each side of the frame, and still raises no poke.
    slightlyWider[2].rect = Rect{99.5, 99.5, 801, 601};
    auto pokesOut = good();
    // Reaches x 901, one point past the frame's right edge on one side only, which raises poke.
    pokesOut[2].rect = Rect{100, 100, 801, 600};
    auto ownInFront = good();
    // A 2000 by 2000 window of the own pid covers everything and still raises no issue.
    ownInFront.insert(ownInFront.begin(), win(60, ownPID, Rect{0, 0, 2000, 2000}));
    auto invisibleInFront = good();
    // Three windows in front of all others: alpha 0, layer 25 and alpha NaN. None of them counts
    // as an intruder.
    invisibleInFront.insert(invisibleInFront.begin(), win(61, otherPID, frame, 0, 0));
    invisibleInFront.insert(invisibleInFront.begin(), win(62, otherPID, frame, 25, 1));
    invisibleInFront.insert(invisibleInFront.begin(), win(63, otherPID, frame, 0, std::nan("")));
    auto barInvisible = good();
    // A bar with alpha 0 counts as absent, so barMissing is raised.
    barInvisible[0].alpha = 0;
    auto barOnOtherLayer = good();
    // A bar on layer 3 instead of 0 also counts as absent.
    barOnOtherLayer[0].layer = 3;
    auto overBarOnly = good();
    // Spans y 60 to 100, over the bar's 72 to 100 band and touching only the frame's top edge.
    // Even so, intruder is raised along with barCovered. With noBar the same snapshot raises
    // nothing.
    overBarOnly.insert(overBarOnly.begin(), win(20, otherPID, Rect{100, 60, 300, 40}));
    auto coversBoth = good();
    // Spans y 50 to 350, covering part of both the bar and the tab.
    coversBoth.insert(coversBoth.begin(), win(20, otherPID, Rect{150, 50, 300, 300}));
    auto floats = good();
    // Inserted just behind the bar and in front of tab 2, inside the frame. The bar is therefore
    // in front of a window that covers the tab.
    floats.insert(floats.begin() + 1, win(20, otherPID, Rect{150, 150, 100, 100}));
    auto low = good();
    std::rotate(low.begin(), low.begin() + 1, low.begin() + 2); // shown tab first, bar second
    // With the tab first and the bar second, this puts window 20 between them. It does not overlap
    // either one, yet barLow, a note, is raised.
    low.insert(low.begin() + 1, win(20, otherPID, elsewhere));
    auto touchingEdge = good();
    // Begins at x 900, the frame's right edge, so it shares only that edge and is not an intruder.
    touchingEdge.insert(touchingEdge.begin(), win(20, otherPID, Rect{900, 100, 100, 100}));
    auto newBehind = good();
    // Window 30 is not in the baseline, and a new window at the back raises no issue.
    newBehind.push_back(win(30, otherPID, elsewhere));
    auto oneClosed = good();
    // Removes window 10, so a baseline window missing from the snapshot raises nothing.
    oneClosed.erase(oneClosed.begin() + 4);
    auto swapped = good();
    // Swaps windows 10 and 11, which reverses their order relative to the baseline {10, 11}.
    std::swap(swapped[4], swapped[5]);
    auto gone = good();
    // Removes tab 3, so a tab window is absent from the snapshot.
    gone.erase(gone.begin() + 3);

    // Returns the good snapshot with only the bar's rectangle replaced, for the alignment cases at
    // the end of the table.
    auto barShifted = [&](Rect r) {
        auto s = good();
        s[0].rect = r;
        return s;
    };

    // The foreign windows of good(), front to back, as othersOrder gives them.
    const std::vector<std::uint32_t> others{10, 11};
    // The bar cases show that a shift or size change of one point passes and one of 1.5 points
    // raises barMisaligned, and that a NaN coordinate also counts as misaligned. An empty snapshot
    // yields only missing, whether or not a baseline is given.
    const std::vector<Case> cases{
        {"a good switch", good(), p, others, {}},
        {"empty snapshot", {}, p, {}, {Issue::missing}},
        {"empty snapshot, with a baseline", {}, p, others, {Issue::missing}},
        {"a tab window gone", gone, p, others, {Issue::missing}},
        {"old tab in front with its old size", oldInFront, p, others, {}},
        {"old tab in front one point narrower", oldInFront, remembersWider, others, {Issue::oldResized}},
        {"a third tab in front", thirdInFront, p, others, {Issue::wrongTop}},
        {"hidden tab half a point wider each side", slightlyWider, p, others, {}},
        {"hidden tab a point wider on one side", pokesOut, p, others, {Issue::poke}},
        {"own window in front of everything", ownInFront, p, others, {}},
        {"hidden and off-layer windows in front", invisibleInFront, p, others, {}},
        {"bar with alpha 0", barInvisible, p, others, {Issue::barMissing}},
        {"bar on another layer", barOnOtherLayer, p, others, {Issue::barMissing}},
        {"no bar to judge", thirdInFront, noBar, others, {Issue::wrongTop}},
        {"no bar: a window over where a bar would be", overBarOnly, noBar, others, {}},
        {"a window over the bar only", overBarOnly, p, others, {Issue::intruder, Issue::barCovered}},
        {"a window over bar and tab", coversBoth, p, others, {Issue::intruder, Issue::barCovered}},
        {"bar floats over a window that covers the tab",
         floats,
         p,
         others,
         {Issue::intruder, Issue::barFloats}},
        {"a window between tab and a deeper bar", low, p, others, {Issue::barLow}},
        {"a window that only touches the tab's edge", touchingEdge, p, others, {}},
        {"a new window behind", newBehind, p, others, {}},
        {"a window closed since", oneClosed, p, others, {}},
        {"two windows swapped", swapped, p, others, {Issue::othersReordered}},
        {"bar 1 point left", barShifted({99, 72, 800, 28}), p, others, {}},
        {"bar 1 point wider", barShifted({100, 72, 801, 28}), p, others, {}},
        {"bar bottom 1 point high", barShifted({100, 71, 800, 28}), p, others, {}},
        {"bar 1.5 points left", barShifted({98.5, 72, 800, 28}), p, others, {Issue::barMisaligned}},
        {"bar 1.5 points narrower", barShifted({100, 72, 798.5, 28}), p, others, {Issue::barMisaligned}},
        {"bar bottom 1.5 points low", barShifted({100, 73.5, 800, 28}), p, others, {Issue::barMisaligned}},
        {"bar at no number", barShifted({std::nan(""), 72, 800, 28}), p, others, {Issue::barMisaligned}},
    };
    for (const auto& c : cases) {
        // The whole set is compared, so an extra issue fails a case just as a missing one does.
        const auto found = issues(c.snapshot, c.probe, c.baseline);
        EXPECT_EQ(found, c.expected) << c.name << ": " << names(found);
    }
}

// Windows 40 (alpha 0), 41 (own pid), the bar and the group's tabs are all dropped. Window 42, of
// an unrelated pid, is kept at the front.
TEST(OnScreenCheck, OthersOrderKeepsForeignShownWindowsFrontToBack) {
    auto snapshot = good();
    snapshot.push_back(win(40, otherPID, elsewhere, 0, 0));
    snapshot.push_back(win(41, ownPID, elsewhere));
    snapshot.insert(snapshot.begin(), win(42, 5, elsewhere));
    EXPECT_EQ(othersOrder(snapshot, probe()), (std::vector<std::uint32_t>{42, 10, 11}));
    EXPECT_TRUE(othersOrder({}, probe()).empty());
}

// Every issue text maps back to its issue and no two issues share a text. Only the exact text
// matches: a trailing space or the enum name gives nullopt.
TEST(OnScreenCheck, IssueTextsRoundTripAndNotesAreNotFaults) {
    std::set<std::string> texts;
    for (Issue i : allIssues) {
        EXPECT_EQ(issueFromString(toString(i)), i);
        texts.insert(toString(i));
    }
    EXPECT_EQ(texts.size(), allIssues.size());
    EXPECT_EQ(toString(Issue::barMisaligned), "참고: 막대 폭 · 자리가 맨 위 탭과 다름");
    EXPECT_EQ(issueFromString("탭 막대 없음 "), std::nullopt);
    EXPECT_EQ(issueFromString("barMissing"), std::nullopt);
    EXPECT_EQ(issueFromString(""), std::nullopt);

    std::vector<Issue> notes;
    for (Issue i : allIssues) {
        if (!isWrong(i)) {
            notes.push_back(i);
        }
    }
    // The notes come out in allIssues order. Every other issue counts as wrong.
    EXPECT_EQ(notes, (std::vector<Issue>{Issue::barLow, Issue::oldResized, Issue::barMisaligned}));
}
