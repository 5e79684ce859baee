/*
 * Tests switching to a window's Space by posting synthetic gesture events on a simulated desktop
 * that runs in virtual time. make builds a desktop with the chosen system version and switch
 * delay, a main display with four Spaces and, optionally, a second display with two Spaces to its
 * right. It adds Notes with one window and puts the pointer on the main display. Tests move the
 * window to another Space, call switchToSpace with a timeout, and check the result, the Space
 * reached, the time waited and the fields of the posted events. Before version 27 phase and
 * progress travel in integer and double fields; from 27 each gesture carries a trailing record
 * built by dockSwipeTail, followed by an end marker event.
 */
#include "Corvane/watch/SpaceSwitch.h"

#include "core/decide/SpaceSwipe.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/sim/Desktop.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;
namespace sim = platform::sim;
namespace cg = platform::cg;

namespace {

constexpr platform::Pid notes = 501;

struct DeskSetup {
    // Version 14.5 selects the field-based form; the new-form test passes 27.
    platform::workspace::OSVersion os{14, 5, 0};
    bool twoDisplays = false;
    // With the default 30 ms delay, the forward switch lands inside the 30 to 40 ms window its
    // test allows.
    std::chrono::nanoseconds switchDelay = 30ms;
};

class SpaceSwitchTest : public ::testing::Test {
protected:
    void make(DeskSetup setup = {}) {
        sim::Desktop::Options options;
        options.osVersion = setup.os;
        options.spaceSwitchDelay = setup.switchDelay;
        desk = sim::Desktop::virtualTime(options);
        // The main display spans x from 0 to 1440, so any x of 1440 or more is on the side
        // display.
        main = desk->addDisplay({.frame = {0, 0, 1440, 900}, .spaces = 4});
        if (setup.twoDisplays) {
            side = desk->addDisplay({.frame = {1440, 0, 1920, 1080}, .spaces = 2});
        }
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        spaces = desk->spaces(main);
        window = desk->addWindow(notes, {.frame = {100, 100, 600, 400}});
        // The pointer starts at (50, 50) on the main display, because switching fails while it is
        // on another display.
        desk->mouseMove({50, 50});
        desk->runUntilIdle();
    }

    // The posted gesture events: phase and progress of each (old form: from the fields).
    std::vector<std::pair<std::int64_t, double>> gestures() const {
        std::vector<std::pair<std::int64_t, double>> found;
        for (const auto& e : desk->postedEvents()) {
            // Only events whose field 55 holds 30 are gestures here; the new form's end markers
            // carry 29 and are skipped.
            if (e.integerField(55) == 30) {
                found.emplace_back(e.integerField(132), e.doubleField(124));
            }
        }
        return found;
    }

    std::shared_ptr<sim::Desktop> desk;
    cg::DisplayId main = 0, side = 0;
    std::vector<sim::SpaceId> spaces;
    cg::WindowNumber window = 0;
};

} // namespace

TEST_F(SpaceSwitchTest, DisplaySpacesMirrorTheDesktop) {
    make({.twoDisplays = true});
    const auto displays = displaySpaces();
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].spaces, spaces);
    // The first entry mirrors the main display's Spaces, current Space and identifier. The pointer
    // at (50, 50) makes it the pointer's display too.
    EXPECT_EQ(displays[0].current, *desk->currentSpace(main));
    EXPECT_EQ(displays[0].identifier, desk->cgDisplayUUID(main));
    EXPECT_EQ(displays[1].spaces.size(), 2u);
    EXPECT_EQ(pointerDisplayUUID(), desk->cgDisplayUUID(main));
}

TEST_F(SpaceSwitchTest, AlreadyOnTheCurrentSpacePostsNothing) {
    make();
    EXPECT_EQ(switchToSpace(window, spaceSwitchTimeoutSeconds), SpaceSwitch::already());
    EXPECT_TRUE(desk->postedEvents().empty());
}

TEST_F(SpaceSwitchTest, SwitchesForwardAndWaitsOnVirtualTime) {
    make();
    // From the main display's current Space, spaces[2] is two steps forward.
    desk->moveToSpace(window, spaces[2]);
    const auto before = platform::dispatch::uptimeNanos();
    EXPECT_EQ(switchToSpace(window, spaceSwitchTimeoutSeconds), SpaceSwitch::switched());
    EXPECT_EQ(desk->currentSpace(main), spaces[2]);
    const auto waited = platform::dispatch::uptimeNanos() - before;
    // The wait is measured on the virtual clock: at least the 30 ms switch delay and under 40 ms.
    EXPECT_GE(waited, std::chrono::nanoseconds(30ms).count());
    EXPECT_LT(waited, std::chrono::nanoseconds(40ms).count())
        << "stops at the first poll that shows the Space";
    using G = std::vector<std::pair<std::int64_t, double>>;
    // The sequence of phase values 1, 2, 4 appears twice, once per step, each with progress
    // 0.000016.
    EXPECT_EQ(gestures(),
              (G{{1, 0.000016}, {2, 0.000016}, {4, 0.000016}, {1, 0.000016}, {2, 0.000016}, {4, 0.000016}}));
    for (const auto& e : desk->postedEvents()) {
        // The distance field grows with the steps and takes its sign from the direction: 2 steps
        // times 2000 gives 4000 forward.
        EXPECT_EQ(e.doubleField(129), 2 * 2000.0) << "two steps, forward";
        EXPECT_EQ(e.doubleField(130), 2 * 2000.0);
        EXPECT_EQ(e.integerField(110), 23);
        EXPECT_EQ(e.integerField(123), 1);
    }
}

TEST_F(SpaceSwitchTest, TwoSpacesBackPostsTwoGesturesBackwards) {
    make();
    // Going from spaces[3] to spaces[1] is two steps back, so progress and distance turn negative:
    // 2 times -2000 gives -4000.
    desk->switchSpace(main, spaces[3]);
    desk->moveToSpace(window, spaces[1]);
    desk->runUntilIdle();
    EXPECT_EQ(switchToSpace(window, spaceSwitchTimeoutSeconds), SpaceSwitch::switched());
    EXPECT_EQ(desk->currentSpace(main), spaces[1]);
    const auto posted = desk->postedEvents();
    ASSERT_EQ(posted.size(), 6u);
    for (const auto& e : posted) {
        EXPECT_EQ(e.doubleField(124), -0.000016);
        EXPECT_EQ(e.doubleField(129), -4000.0);
    }
}

TEST_F(SpaceSwitchTest, PointerOnTheOtherDisplayFailsBeforePosting) {
    make({.twoDisplays = true});
    desk->moveToSpace(window, spaces[1]);
    // x = 2000 lies on the side display, so the switch fails before anything is posted.
    desk->mouseMove({2000, 500});
    desk->runUntilIdle();
    EXPECT_EQ(switchToSpace(window, spaceSwitchTimeoutSeconds),
              SpaceSwitch::failed("포인터가 다른 디스플레이에 있음"));
    EXPECT_TRUE(desk->postedEvents().empty());
    // With the pointer back on the main display, the same switch succeeds.
    desk->mouseMove({500, 500});
    desk->runUntilIdle();
    EXPECT_EQ(switchToSpace(window, spaceSwitchTimeoutSeconds), SpaceSwitch::switched());
}

TEST_F(SpaceSwitchTest, SlowSwitchTimesOut) {
    // A 400 ms delay outlasts the timeout.
    make({.switchDelay = 400ms});
    desk->moveToSpace(window, spaces[1]);
    const auto before = platform::dispatch::uptimeNanos();
    EXPECT_EQ(switchToSpace(window, spaceSwitchTimeoutSeconds),
              SpaceSwitch::failed("쓸기를 보냈는데 스페이스가 안 바뀜"));
    const auto waited = platform::dispatch::uptimeNanos() - before;
    // The wait stays within 250 to 252 ms, so the switch gives up at its timeout instead of
    // waiting out the full delay.
    EXPECT_GE(waited, std::chrono::nanoseconds(250ms).count());
    EXPECT_LE(waited, std::chrono::nanoseconds(252ms).count());
    // A negative timeout still fails with the same message, but without waiting.
    EXPECT_EQ(switchToSpace(window, -1), SpaceSwitch::failed("쓸기를 보냈는데 스페이스가 안 바뀜"))
        << "a negative timeout waits not at all";
}

TEST_F(SpaceSwitchTest, MissingPrivateFunctions) {
    make();
    desk->moveToSpace(window, spaces[1]);
    // Removing only the CGS name leaves the switch failing, and displaySpaces empty as well.
    desk->removePrivateFunction("CGSMainConnectionID");
    EXPECT_EQ(switchToSpace(window, spaceSwitchTimeoutSeconds),
              SpaceSwitch::failed("스페이스 함수를 못 찾음"));
    EXPECT_TRUE(displaySpaces().empty());
}

TEST_F(SpaceSwitchTest, SecondNameOfAPairIsUsed) {
    make();
    desk->moveToSpace(window, spaces[1]);
    desk->removePrivateFunction("CGSMainConnectionID");
    // With the CGS name gone and the SLS name present, the switch succeeds, so either name of the
    // pair is enough.
    desk->restorePrivateFunction("SLSMainConnectionID");
    EXPECT_EQ(switchToSpace(window, spaceSwitchTimeoutSeconds), SpaceSwitch::switched());
}

TEST_F(SpaceSwitchTest, UnknownWindowHasNoSpace) {
    make();
    // 9999 was never added as a window, so it has no Space to switch to.
    EXPECT_EQ(switchToSpace(9999, spaceSwitchTimeoutSeconds), SpaceSwitch::failed("창의 스페이스를 모름"));
}

TEST_F(SpaceSwitchTest, NewFormCarriesRawRecordsAndFollowsScrollDirection) {
    struct Case {
        std::optional<bool> natural;
        double direction; // of the records for a forward switch
    };
    // An unset scroll preference behaves like natural scrolling (direction -1); only false flips
    // the records to +1.
    const Case cases[] = {{std::nullopt, -1.0}, {true, -1.0}, {false, 1.0}};
    for (const auto& c : cases) {
        // Each case builds a fresh desktop at version 27, so the events of earlier cases do not
        // mix in.
        make({.os = {27, 0, 0}});
        if (c.natural) {
            desk->setPreference("com.apple.swipescrolldirection", *c.natural);
        }
        desk->moveToSpace(window, spaces[1]);
        EXPECT_TRUE(isMacOS27());
        EXPECT_EQ(switchToSpace(window, spaceSwitchTimeoutSeconds), SpaceSwitch::switched());
        EXPECT_EQ(desk->currentSpace(main), spaces[1]);
        const auto posted = desk->postedEvents();
        ASSERT_EQ(posted.size(), 6u); // per phase the gesture and its end marker
        // Steps over pairs: the gesture at i and its end marker at i + 1.
        for (std::size_t i = 0; i < posted.size(); i += 2) {
            const auto& gesture = posted[i];
            const auto phase = std::uint8_t(gesture.integerField(134));
            // The phase is read from field 134 and must also appear in field 132.
            EXPECT_EQ(gesture.integerField(132), phase);
            EXPECT_EQ(gesture.doubleField(138), 3.0);
            // Only the phase-4 record carries a velocity, 9999 in the case's direction; the other
            // phases carry none.
            const auto velocity = phase == 4 ? std::optional<double>(c.direction * 9999.0) : std::nullopt;
            // The expected record is built from the same phase, direction-signed progress and
            // event timestamp, so the bytes must match exactly.
            const auto tail = core::dockSwipeTail(phase, 0.000016 * c.direction, velocity, gesture.timestamp);
            EXPECT_EQ(gesture.trailingData, tail) << "phase " << int(phase);
            EXPECT_EQ(posted[i + 1].integerField(55), 29);
        }
    }
}
