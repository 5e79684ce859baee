// The simulated window server: Spaces and the synthetic swipes that switch them, private functions by
// name, full screen, this process's own windows and concurrent reads of the window list.
#include "platform/cg/Display.h"
#include "platform/cg/Event.h"
#include "platform/cg/OwnWindows.h"
#include "platform/cg/PrivateFunctions.h"
#include "platform/cg/WindowList.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Notifications.h"
#include "support/DesktopFixture.h"
#include "support/OnScreenNumbers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using corvane::Point;
using corvane::Rect;
using namespace platform;
using namespace std::chrono_literals;
using corvane::test::onScreenNumbers;

namespace {

// The only application in these tests. SetUp registers it so addWindow can use its pid.
constexpr Pid notesPid = 501;

// Field numbers and values of a dock-swipe gesture.
constexpr cg::EventField eventKindField = 55;
// Only these gesture fields are set on each event; every other field stays at its zero default.
constexpr cg::EventField gestureKindField = 110;
constexpr cg::EventField phaseField = 132;
constexpr cg::EventField progressField = 124;

// Adds a swipe helper that posts synthetic gesture events into the session, as the window server's
// Space switching reads them.
class DesktopWindowServerTest : public corvane::test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        desk->addApp({.pid = notesPid, .bundleID = "com.example.notes", .name = "Notes"});
    }

    // One gesture as the older systems read it: phases 1, 2 and 4, progress signed by the direction.
    void swipe(double direction) {
        // Each gesture is three events, one per phase, posted to the session tap. The tests expect
        // one Space move for each call.
        for (int phase : {1, 2, 4}) {
            auto e = cg::createEvent();
            // An ASSERT in a void helper returns from the helper only, so a failed creation stops
            // the posting but not the test.
            ASSERT_TRUE(e);
            e->setIntegerField(eventKindField, 30);
            e->setIntegerField(gestureKindField, 23);
            e->setIntegerField(phaseField, phase);
            // The magnitude is tiny; the sign carries the direction, +1 towards the next Space and
            // -1 towards the previous one.
            e->setDoubleField(progressField, 0.000016 * direction);
            cg::postEvent(cg::TapLocation::session, *e);
        }
    }
};

TEST_F(DesktopWindowServerTest, SwipesSwitchTheSpaceAfterTheSwitchDelay) {
    const auto spaces = desk->spaces(display);
    const auto here = desk->addWindow(notesPid, {});
    const auto there = desk->addWindow(notesPid, {.space = spaces[1]});
    // Counts activeSpaceDidChange notifications, which are sent only when the Space really
    // changes.
    int changes = 0;
    auto token = workspace::addObserver(workspace::Notification::activeSpaceDidChange,
                                        [&](const workspace::NotificationInfo&) { ++changes; });
    EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{here}));

    swipe(+1);
    // 29ms is just short of the switch delay, so the Space is unchanged. The next 1ms reaches 30ms
    // and the switch happens.
    desk->advance(29ms);
    EXPECT_EQ(desk->currentSpace(display), spaces[0]);
    desk->advance(1ms);
    EXPECT_EQ(desk->currentSpace(display), spaces[1]);
    // After the switch only there is on screen, and exactly one notification has been sent.
    EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{there}));
    EXPECT_EQ(changes, 1);

    swipe(-1);
    desk->advance(30ms);
    EXPECT_EQ(desk->currentSpace(display), spaces[0]);
    swipe(-1); // already on the first Space: nothing happens
    desk->advance(30ms);
    EXPECT_EQ(desk->currentSpace(display), spaces[0]);
    // Still 2, because the refused swipe on the first Space sent nothing.
    EXPECT_EQ(changes, 2);
    // Removing the observer stops the callback from touching changes once this test's locals are
    // gone.
    workspace::removeObserver(token);
}

TEST_F(DesktopWindowServerTest, SeveralGesturesInARowMoveSeveralSpaces) {
    // The display starts with two Spaces, so this new third one is two moves away. Both queued
    // swipes take effect after a single 30ms wait.
    const auto third = desk->addSpace(display);
    swipe(+1);
    swipe(+1);
    desk->advance(30ms);
    EXPECT_EQ(desk->currentSpace(display), third);
}

TEST_F(DesktopWindowServerTest, NewerSystemsReadTheAppendedRecordsAndNaturalDirection) {
    // From version 27 on, the server reads the appended records instead of the old fields, as the
    // next steps show.
    desk->setOSVersion({27, 0, 0});
    const auto spaces = desk->spaces(display);
    // Phase and progress in the appended records: header (length, 0x10 0x6D) and a 68-byte body.
    auto gesture = [&](std::uint8_t phase, double progress) {
        auto e = cg::createEvent();
        e->setIntegerField(eventKindField, 30);
        e->setIntegerField(gestureKindField, 23);
        e->setIntegerField(phaseField, phase);
        // The event's serialised form. The records are appended to it and it is then parsed back
        // into an event.
        auto data = *cg::eventData(*e);
        std::vector<std::uint8_t> body(68, 0);
        // The phase goes into byte 39 of the body.
        body[36 + 3] = phase;
        // Progress is stored as signed 16.16 fixed point, least significant byte first, at offset
        // 64. For example, -1 gives -65536, which is written as 00 00 FF FF.
        const auto fixed = static_cast<std::uint32_t>(static_cast<std::int32_t>(progress * 65536));
        for (int i = 0; i < 4; ++i) {
            body[64 + i] = static_cast<std::uint8_t>(fixed >> (8 * i));
        }
        data.insert(data.end(), {0x00, 0x44, 0x10, 0x6D});
        data.insert(data.end(), body.begin(), body.end());
        // eventFromData keeps the appended bytes as the event's trailing data, which is where the
        // newer reading finds them.
        cg::postEvent(cg::TapLocation::session, *cg::eventFromData(data));
    };

    swipe(+1); // the old form alone does nothing here
    desk->advance(30ms);
    EXPECT_EQ(desk->currentSpace(display), spaces[0]);

    gesture(4, -1); // natural scrolling (the default) turns the direction round
    desk->advance(30ms);
    // Because natural scrolling reverses it, a progress of -1 moves forward to spaces[1].
    EXPECT_EQ(desk->currentSpace(display), spaces[1]);

    // With the preference off the sign counts as given, so the same -1 now moves back to
    // spaces[0].
    desk->setPreference("com.apple.swipescrolldirection", false);
    gesture(4, -1);
    desk->advance(30ms);
    EXPECT_EQ(desk->currentSpace(display), spaces[0]);
}

TEST_F(DesktopWindowServerTest, PrivateFunctionsByNameGiveSpacesOfWindowsAndDisplays) {
    const auto spaces = desk->spaces(display);
    const auto w = desk->addWindow(notesPid, {.space = spaces[1]});

    // Lookup is by name. By default the CGS name exists and the SLS name does not.
    EXPECT_TRUE(cg::lookupPrivateFunctionAs<cg::MainConnectionIDFunction>("CGSMainConnectionID"));
    EXPECT_FALSE(cg::lookupPrivateFunction("SLSMainConnectionID"));
    EXPECT_FALSE(cg::lookupPrivateFunctionAs<cg::MainConnectionIDFunction>("SLSCopySpacesForWindows"))
        << "a function of another shape";
    // The connection id returned here is passed to each private function that follows.
    auto connection = (*cg::lookupPrivateFunctionAs<cg::MainConnectionIDFunction>("CGSMainConnectionID"))();

    auto forWindows =
        cg::lookupPrivateFunctionAs<cg::CopySpacesForWindowsFunction>("SLSCopySpacesForWindows");
    ASSERT_TRUE(forWindows);
    auto answer = (*forWindows)(connection, 7, cf::Array{w});
    ASSERT_TRUE(answer && answer->asArray());
    // The answer is an array of Space ids for the windows asked about; w lives on spaces[1].
    EXPECT_EQ((*answer->asArray())[0].asUInt64(), spaces[1]);

    auto managed =
        cg::lookupPrivateFunctionAs<cg::CopyManagedDisplaySpacesFunction>("SLSCopyManagedDisplaySpaces");
    ASSERT_TRUE(managed);
    auto displays = (*managed)(connection);
    ASSERT_EQ(displays->asArray()->size(), 1u);
    const cf::Value& first = (*displays->asArray())[0];
    // Each display entry names its display by UUID and its current Space by a 64-bit id. The
    // display still lists both of its Spaces.
    EXPECT_EQ(first.find("Display Identifier")->asString(), cg::displayUUID(cg::mainDisplay()));
    EXPECT_EQ(first.find("Current Space")->find("id64")->asUInt64(), spaces[0]);
    EXPECT_EQ(first.find("Spaces")->asArray()->size(), 2u);

    // The fixture can take names away and put them back, so code that falls back from one name to
    // the other can be run.
    desk->removePrivateFunction("CGSMainConnectionID");
    EXPECT_FALSE(cg::lookupPrivateFunction("CGSMainConnectionID"));
    desk->restorePrivateFunction("SLSMainConnectionID");
    EXPECT_TRUE(cg::lookupPrivateFunctionAs<cg::MainConnectionIDFunction>("SLSMainConnectionID"));
}

TEST_F(DesktopWindowServerTest, FullScreenTakesASpaceOfItsOwn) {
    const auto spaces = desk->spaces(display);
    const auto big = desk->addWindow(notesPid, {.frame = {100, 100, 600, 400}});
    const auto other = desk->addWindow(notesPid, {});
    // Entering full screen adds a Space, switches the display to it and stretches the window to
    // the display's 1440x900 bounds.
    desk->enterFullScreen(big);
    const auto own = desk->currentSpace(display);
    EXPECT_EQ(desk->spaces(display).size(), 3u);
    EXPECT_NE(own, spaces[0]);
    EXPECT_EQ(desk->window(big).frame, (Rect{0, 0, 1440, 900}));
    // other stays on the first Space, so only big is on screen.
    EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{big}));

    desk->switchSpace(display, spaces[0]);
    EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{other}));
    auto described = cg::describeWindows({big});
    ASSERT_EQ(described->size(), 1u);
    // Away from its own Space, big is still described, but as off screen.
    EXPECT_EQ((*described)[0].find(cg::windowIsOnscreenKey), nullptr);

    desk->exitFullScreen(big);
    // Leaving full screen removes the added Space and restores the frame big had before.
    EXPECT_EQ(desk->spaces(display), spaces);
    EXPECT_EQ(desk->window(big).frame, (Rect{100, 100, 600, 400}));
}

TEST_F(DesktopWindowServerTest, OwnWindowsAreOrderedAmongTheOthersUnderOurPid) {
    const auto theirs = desk->addWindow(notesPid, {.frame = {100, 100, 800, 600}});
    // Windows made by this process start ordered out, so the strip is not yet listed.
    const auto strip = cg::createWindow(cg::normalWindowLevel, {100, 72, 800, 28});
    EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{theirs})) << "a new window is ordered out";

    // Own windows are ordered relative to another process's window and are listed under this
    // process's pid.
    cg::orderWindow(strip, cg::WindowOrder::above, theirs);
    EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{strip, theirs}));
    cg::orderWindow(strip, cg::WindowOrder::below, theirs);
    EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{theirs, strip}));
    const auto tip = cg::createWindow(cg::floatingWindowLevel, {0, 0, 50, 20});
    // Floating level plus orderFrontRegardless puts tip in front of both other windows.
    cg::orderFrontRegardless(tip);
    EXPECT_EQ(onScreenNumbers().front(), tip);

    auto list = cg::windowList(cg::listOnScreenOnly, 0);
    // Entries for own windows carry the current application's pid and the level they were created
    // with.
    EXPECT_EQ((*list)[0].find(cg::windowOwnerPIDKey)->asInt32(), workspace::currentApplication().pid);
    EXPECT_EQ((*list)[0].find(cg::windowLayerKey)->asInt(), cg::floatingWindowLevel);

    // Moved by number from another thread, at once.
    std::thread mover([&] { EXPECT_TRUE(cg::moveWindow(strip, {300, 200})); });
    // moveWindow takes effect at once, so after the join the new frame can be read without running
    // the queue.
    mover.join();
    // Only the origin changes; the 800x28 size stays.
    EXPECT_EQ(cg::windowFrame(strip), (Rect{300, 200, 800, 28}));
    EXPECT_FALSE(cg::moveWindow(theirs, {0, 0})) << "not our window";

    // orderOut only takes tip off screen, while destroyWindow removes strip; neither is listed
    // afterwards.
    cg::orderOut(tip);
    cg::destroyWindow(strip);
    EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{theirs}));
    // The new window's number is higher than tip's even though strip was destroyed before it.
    EXPECT_GT(cg::createWindow(0, {}), tip) << "numbers are never reused";
}

TEST_F(DesktopWindowServerTest, DisplaysAndThePointer) {
    const auto second = desk->addDisplay({.frame = {1440, 0, 1920, 1080}});
    // Display ids come back in the order the displays were added, with the main display first.
    EXPECT_EQ(cg::activeDisplays(), (std::vector<cg::DisplayId>{display, second}));
    EXPECT_EQ(cg::mainDisplay(), display);
    EXPECT_EQ(cg::displayBounds(second), (Rect{1440, 0, 1920, 1080}));
    EXPECT_EQ(cg::displayAtPoint({1500, 10}), second);
    // A point outside every display gives no display.
    EXPECT_FALSE(cg::displayAtPoint({-5, -5}));
    EXPECT_NE(cg::displayUUID(display), cg::displayUUID(second));
    desk->mouseMove({1600, 500});
    EXPECT_EQ(cg::pointerLocation(), (Point{1600, 500}));
    // A new event takes the current pointer location.
    EXPECT_EQ(cg::createEvent()->location, (Point{1600, 500}));
}

TEST_F(DesktopWindowServerTest, WindowsOfARemovedDisplayStayOnScreen) {
    const auto second = desk->addDisplay({.frame = {1440, 0, 1920, 1080}});
    const auto w = desk->addWindow(notesPid, {.frame = {1600, 100, 400, 300}});
    // The window's frame lies on the second display, so it is assigned to that display's current
    // Space.
    EXPECT_EQ(desk->window(w).space, desk->currentSpace(second));
    int changes = 0;
    // The token is not kept, so this observer stays registered for the rest of the fixture.
    workspace::addObserver(workspace::Notification::screenParametersDidChange,
                           [&](const workspace::NotificationInfo&) { ++changes; });
    desk->removeDisplay(second);
    // The screen change notification is queued and arrives only when the queue runs.
    desk->runUntilIdle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cg::activeDisplays(), (std::vector<cg::DisplayId>{display}));
    // Removing the display neither removes nor hides w.
    EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{w}));
}

TEST_F(DesktopWindowServerTest, ConcurrentReadsSeeWholeEntries) {
    constexpr int windowCount = 50;
    constexpr int readerCount = 3;
    std::vector<cg::WindowNumber> windows;
    windows.reserve(windowCount);
    for (int i = 0; i < windowCount; ++i) {
        windows.push_back(desk->addWindow(notesPid, {.frame = {double(i), 30, 400, 300}}));
    }
    // stop ends the readers. broken counts entries whose bounds do not parse, which is how a
    // partly written entry would show.
    std::atomic<bool> stop{false};
    std::atomic<int> broken{0};
    std::vector<std::thread> readers;
    readers.reserve(readerCount);
    for (int r = 0; r < readerCount; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                auto list = cg::windowList(cg::listOnScreenOnly, 0);
                for (const auto& entry : *list) {
                    if (!cf::rectFromDictionary(*entry.find(cg::windowBoundsKey))) {
                        ++broken;
                    }
                }
                // The result is discarded; the call only has to run against the same concurrent
                // changes.
                cg::describeWindows(windows);
            }
        });
    }
    // Each round moves one window, choosing them in turn. Rounds 0, 20, ..., 180 also add a window
    // and minimise one, which makes ten additions and ten minimise calls while the readers run.
    for (int round = 0; round < 200; ++round) {
        desk->setFrameByApp(windows[round % windows.size()], {double(round), 40, 500, 300});
        if (round % 20 == 0) {
            desk->addWindow(notesPid, {});
            desk->minimize(windows[round % windows.size()]);
        }
    }
    // Readers check stop only between passes, so each finishes its current pass before join
    // returns.
    stop = true;
    for (auto& t : readers) {
        t.join();
    }
    EXPECT_EQ(broken, 0);
}

} // namespace
