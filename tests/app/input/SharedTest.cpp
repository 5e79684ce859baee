/*
 * Tests how Shared builds the drag queue's list of windows on screen and answers which window is
 * at a point, marking each window groupable or not from a cache of facts read per window. A fact
 * is read only the first time its window is under the pointer, and read again under the pointer
 * once it is 3 s old. Away from the pointer, whatever the cache holds is used, however old.
 * publishGroups and publishExcluded feed group keys and excluded applications into the same
 * answers. The cache is emptied once it holds more than 500 entries, and a failed reading is
 * cached like any other.
 */
#include "Corvane/input/Shared.h"

#include "platform/cg/OwnWindows.h"
#include "platform/dispatch/Dispatch.h"
#include "support/DesktopFixture.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;
namespace cg = platform::cg;

namespace {

constexpr platform::Pid ownPID = 100; // the simulated desktop's own process
// Process numbers of the two simulated applications that SetUp registers; tests use them as the
// owner of windows and of hits.
constexpr platform::Pid notes = 501;
constexpr platform::Pid mail = 502;

// The drag queue's view of a desktop with two applications side by side and nothing read yet.
class SharedTest : public test::DesktopFixture {
protected:
    // The frames leave a bare gap at x 600 to 700 between the windows, which the bare-desktop test
    // points into. runUntilIdle lets the simulated desktop deliver both windows before any test
    // reads.
    void SetUp() override {
        DesktopFixture::SetUp();
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        desk->addApp({.pid = mail, .bundleID = "com.example.mail", .name = "Mail"});
        left = desk->addWindow(notes, {.frame = {0, 100, 600, 500}, .title = "Left"});
        right = desk->addWindow(mail, {.frame = {700, 100, 600, 500}, .title = "Right"});
        desk->runUntilIdle();
    }

    // Goes through screenWindows, the same path the application uses, so a call made while the
    // pointer is over a window may read that window's facts again. A missing id records a failure
    // and returns a value-initialized window, so the test goes on instead of stopping.
    core::ScreenWindow target(std::uint32_t id) {
        for (const auto& w : shared.screenWindows(ownPID)) {
            if (w.id == id) {
                return w;
            }
        }
        ADD_FAILURE() << "no target " << id;
        return {};
    }
    // Copies the simulated window's number, process, layer, alpha and frame into a core::Win, the
    // shape Shared::traits takes.
    core::Win win(std::uint32_t id) const {
        const auto w = desk->window(id);
        return core::Win{w.number, w.pid, w.layer, w.alpha, w.frame};
    }
    // The simulated clock in seconds; tests take differences of it to see how long a call waited.
    double seconds() const { return static_cast<double>(desk->nowNanos()) / 1e9; }

    Shared shared;
    std::uint32_t left = 0, right = 0;
};

} // namespace

// (50, 300) lies inside left (x 0 to 600, y 100 to 600), (750, 300) inside right (x 700 to 1300),
// and (1400, 850) inside neither.
TEST_F(SharedTest, AWindowBecomesATargetTheFirstTimeThePointerIsOverIt) {
    desk->mouseMove({50, 300});
    EXPECT_TRUE(target(left).groupable);
    EXPECT_FALSE(target(right).groupable) << "never under the pointer: no facts yet";

    desk->mouseMove({750, 300});
    EXPECT_TRUE(target(right).groupable);
    desk->mouseMove({1400, 850});
    EXPECT_TRUE(target(left).groupable) << "facts of the cache count for windows not under the pointer";
    EXPECT_TRUE(target(right).groupable);
}

// 2900 ms then 200 ms more puts the facts 3100 ms old, past the 3 s period. Moving away first
// shows that age alone does not start a new reading.
TEST_F(SharedTest, OldFactsAreReadAgainOnlyUnderThePointer) {
    desk->mouseMove({50, 300});
    ASSERT_TRUE(target(left).groupable);
    desk->setSubrole(left, "AXDialog");
    desk->advance(2900ms);
    EXPECT_TRUE(target(left).groupable) << "younger than 3 s: the cache answers";

    desk->advance(200ms);
    desk->mouseMove({1400, 850});
    EXPECT_TRUE(target(left).groupable) << "old facts still count away from the pointer";
    desk->mouseMove({50, 300});
    EXPECT_FALSE(target(left).groupable) << "under the pointer the facts are read again";
    EXPECT_EQ(shared.state().traits.at(left).subrole, "AXDialog");
}

// The strip sits at y 70 to 100 just above left, so (50, 80) is over it. The floating preview
// covers right exactly, so the hit at (750, 300) proves the preview is skipped there too.
TEST_F(SharedTest, StripPanelsCarryTheirGroupKeyAndThePreviewIsNeverATarget) {
    const auto strip = cg::createWindow(cg::normalWindowLevel, {0, 70, 600, 30});
    cg::orderWindow(strip, cg::WindowOrder::above, cg::nullWindow);
    const auto preview = cg::createWindow(cg::floatingWindowLevel, {700, 100, 600, 500});
    cg::orderFrontRegardless(preview);
    desk->runUntilIdle();

    desk->mouseMove({50, 80});
    EXPECT_FALSE(target(strip).groupable) << "no key published yet";
    // Group keys are published by window number; the strip's key makes it groupable even though no
    // facts were read for it.
    shared.publishGroups({{left, 1}, {strip, 1}});
    const auto published = target(strip);
    EXPECT_TRUE(published.groupable);
    EXPECT_EQ(published.group, 1);
    EXPECT_EQ(target(left).group, 1);

    for (const auto& w : shared.screenWindows(ownPID)) {
        EXPECT_NE(w.id, preview) << "the floating preview is left out";
    }
    const auto hit = shared.windowAt({750, 300}, ownPID);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->window.id, right);
    EXPECT_EQ(hit->pid, mail);
}

// Exclusion goes by bundle identifier, so Mail's window fails even while the pointer is over it.
TEST_F(SharedTest, ExcludedFullScreenAndMinimisedWindowsAreNeverGroupable) {
    shared.publishExcluded({"com.example.mail"});
    EXPECT_FALSE(shared.windowAt({750, 300}, ownPID)->window.groupable) << "excluded, even under the pointer";

    // wide covers left's whole frame, so the full-screen window is the one hit at (50, 300).
    const auto wide = desk->addWindow(notes, {.frame = {0, 100, 1440, 800}});
    desk->enterFullScreen(wide);
    desk->runUntilIdle();
    const auto hit = shared.windowAt({50, 300}, ownPID);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->window.id, wide);
    EXPECT_FALSE(hit->window.groupable);
    EXPECT_TRUE(shared.state().traits.at(wide).fullScreen);

    // A minimised window drops out of the list entirely, not just out of the groupable ones.
    desk->minimize(left);
    desk->runUntilIdle();
    for (const auto& w : shared.screenWindows(ownPID)) {
        EXPECT_NE(w.id, left);
    }
}

// 501 entries are one past the limit, so the cache is still full until the next reading. That
// reading empties it first and then stores its own answer, leaving exactly 1 entry.
TEST_F(SharedTest, TheCacheIsEmptiedOnceItHoldsMoreThanFiveHundredEntries) {
    // Numbers the application does not know: a failed reading takes its place in the cache like any.
    for (std::uint32_t i = 0; i < 501; ++i) {
        shared.traits(core::Win{.id = 50000 + i, .pid = mail, .rect = {700, 100, 600, 500}});
    }
    ASSERT_EQ(shared.state().traits.size(), 501u);
    shared.traits(win(left));
    EXPECT_EQ(shared.state().traits.size(), 1u);
    EXPECT_TRUE(shared.state().traits.contains(left));
}

// The list is built entry by entry in the window server's order: a reading under the pointer that empties
// the full cache takes facts only from the entries after it.
TEST_F(SharedTest, ReadingUnderThePointerEmptiesTheCacheOnlyForTheEntriesAfterIt) {
    // leftInFront picks the stacking order; leftGroupable is what left should end up as.
    struct Case {
        const char* what;
        bool leftInFront;
        bool leftGroupable;
    };
    const Case cases[] = {
        {"left before the window under the pointer keeps its facts", true, true},
        {"left after it finds the cache emptied", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shared fresh;
        // The window raised last is in front: with leftInFront, right is raised first and then
        // left, so left comes first in the list.
        desk->raiseByApp(c.leftInFront ? right : left);
        desk->raiseByApp(c.leftInFront ? left : right);
        desk->runUntilIdle();
        // left's facts go in first, then 500 unknown windows, for 501 entries in all: full, so the
        // next reading empties the cache.
        fresh.traits(win(left));
        for (std::uint32_t i = 0; i < 500; ++i) {
            fresh.traits(core::Win{.id = 50000 + i, .pid = mail, .rect = {700, 100, 600, 500}});
        }
        ASSERT_EQ(fresh.state().traits.size(), 501u);
        // The pointer is over right, so building the list reads right and empties the cache at
        // that point. If left comes after right in the list, its facts are gone and it is not
        // under the pointer, so it is not groupable.
        desk->mouseMove({750, 300});
        const auto list = fresh.screenWindows(ownPID);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].id, c.leftInFront ? left : right);
        for (const auto& w : list) {
            EXPECT_EQ(w.groupable, w.id == right || c.leftGroupable) << "window " << w.id;
        }
        EXPECT_EQ(fresh.state().traits.size(), 1u) << "emptied, then the reading stored";
    }
}

// (650, 300) falls in the 100-pixel gap between the two frames.
TEST_F(SharedTest, NoWindowAtAPointOfTheBareDesktop) {
    EXPECT_FALSE(shared.windowAt({650, 300}, ownPID));
}

// After the hang, the first reading waits out the timeout, and the 40 rounds that follow cost
// under 1 ms in total because the failure is cached. Only after recover and a further 3 s does a
// reading under the pointer succeed.
TEST_F(SharedTest, AHungApplicationCostsOneTimeoutPerCachePeriod) {
    desk->hang(mail);
    const double start = seconds();
    EXPECT_FALSE(shared.windowAt({750, 300}, ownPID)->window.groupable);
    const double firstRead = seconds() - start;
    EXPECT_GE(firstRead, 0.9) << "the first read waits out the messaging timeout";

    const double again = seconds();
    for (int sample = 0; sample < 40; ++sample) {
        EXPECT_FALSE(shared.windowAt({750, 300}, ownPID)->window.groupable);
        EXPECT_FALSE(target(right).groupable);
    }
    EXPECT_LT(seconds() - again, 0.001) << "the failed read is cached like an answer";

    desk->recover(mail);
    desk->advance(3s);
    EXPECT_TRUE(shared.windowAt({750, 300}, ownPID)->window.groupable) << "read again after the cache period";
}
