// Input on the simulated desktop: event taps on a thread of their own (active ones may swallow), monitors,
// and the window under the pointer.
#include "platform/cg/EventTap.h"
#include "platform/cg/WindowList.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/EventMonitor.h"
#include "platform/workspace/Workspace.h"
#include "support/DesktopFixture.h"

#include <gtest/gtest.h>

#include <mutex>

using corvane::Point;
using corvane::Rect;
using namespace platform;
using namespace platform::dispatch;
using namespace std::chrono_literals;

namespace {

constexpr Pid notesPid = 501;
// Key code of the key the taps swallow; 0x7B is 123 in decimal, which is why the monitor in the
// first test records the string "key 123".
constexpr std::int64_t leftArrow = 0x7B;

// Fixture that gives a test a second thread serving its own run loop, where tap sources are added,
// and a lock-guarded list of what monitors reported, read back as a copy.
class DesktopInputTest : public corvane::test::DesktopFixture {
protected:
    // The base SetUp has to run first so that desk exists before the application is added to it.
    void SetUp() override {
        DesktopFixture::SetUp();
        desk->addApp({.pid = notesPid, .bundleID = "com.example.notes", .name = "Notes"});
    }

    // Stops the tap thread's run loop and joins the thread before the base teardown, so the thread
    // has finished before the desktop is torn down; tests that never called startThread leave loop
    // null and skip this.
    void TearDown() override {
        if (loop) {
            loop->stop();
            thread->join();
        }
        DesktopFixture::TearDown();
    }

    // A thread serving its run loop, as the input taps have.
    void startThread(const std::string& name) {
        // The wait below makes startThread return only after the new thread has stored its run
        // loop in loop; without it a test could add a tap source to a loop that is still null.
        Semaphore started;
        // Capturing started by reference holds because this frame waits on it, and the lambda
        // touches it only before signalling; after that it uses only the loop member.
        thread = Thread::start(name, QoS::userInteractive, [&] {
            loop = RunLoop::current();
            started.signal();
            // Blocks, serving the sources added to this loop, until TearDown calls stop.
            loop->run();
        });
        started.wait();
    }

    // Returns a copy taken under the lock, so a test compares a snapshot that later notes cannot
    // change.
    std::vector<std::string> monitored() {
        std::lock_guard held(lock);
        return seen;
    }

    void note(const std::string& what) {
        std::lock_guard held(lock);
        seen.push_back(what);
    }

    // Set by startThread and left null in tests that do not call it; TearDown checks loop to tell
    // the two apart.
    std::shared_ptr<Thread> thread;
    std::shared_ptr<RunLoop> loop;
    std::mutex lock;
    std::vector<std::string> seen;
};

// An active tap returns nullopt for left arrow with control, which swallows that press, and passes
// every other key event on unchanged; the global monitor downstream shows which presses got
// through.
TEST_F(DesktopInputTest, ActiveTapSwallowsOnItsOwnThread) {
    startThread("Corvane 입력 단축키");
    std::string tapThread;
    // The callback writes tapThread on the tap thread; the test reads it only after runUntilIdle.
    auto tap = cg::createEventTap(cg::TapLocation::session, cg::TapPlacement::headInsert,
                                  cg::TapOptions::active, cg::maskBit(cg::keyDown) | cg::maskBit(cg::keyUp),
                                  [&](cg::EventType, const cg::Event& e) -> std::optional<cg::Event> {
                                      tapThread = Thread::currentName();
                                      if (e.keyCode() == leftArrow && (e.flags & cg::flagControl)) {
                                          return std::nullopt;
                                      }
                                      return e;
                                  });
    ASSERT_TRUE(tap);
    // Adding the source to the loop is what lets the tap receive events on that thread; a tap
    // whose source is on no loop sees nothing.
    tap->runLoopSource()->addTo(loop);
    workspace::addGlobalMonitor(cg::maskBit(cg::keyDown), [&](const cg::Event& e) {
        // Monitors run on the main thread, not on the thread that served the tap.
        EXPECT_TRUE(isMain());
        note("key " + std::to_string(e.keyCode()));
    });

    // The flags go with the key events that follow: the first press carries control and is
    // swallowed, and the second, with flags 0, reaches the monitor.
    desk->setFlags(cg::flagControl);
    desk->keyDown(leftArrow);
    desk->setFlags(0);
    desk->keyDown(leftArrow);
    desk->runUntilIdle();
    EXPECT_EQ(tapThread, "Corvane 입력 단축키");
    // Only one entry, because the swallowed press never reached the monitor.
    EXPECT_EQ(monitored(), (std::vector<std::string>{"key 123"})) << "only the press without control passes";

    // With the tap disabled the third press passes although it carries control again, so the list
    // grows from one entry to two.
    tap->setEnabled(false);
    desk->setFlags(cg::flagControl);
    desk->keyDown(leftArrow);
    desk->runUntilIdle();
    EXPECT_EQ(monitored().size(), 2u) << "a disabled tap swallows nothing";
}

// A listen-only tap's nullopt return does not stop an event: the monitor and the window drag still
// get all three mouse events. The mask also names flagsChanged, but no flags change, so types
// holds only the three mouse types.
TEST_F(DesktopInputTest, ListenOnlyTapCannotSwallowAndSeesMouseFirst) {
    startThread("Corvane 입력 끌기");
    const auto w = desk->addWindow(notesPid, {.frame = {100, 100, 400, 300}});
    std::vector<cg::EventType> types; // written on the tap thread, read after the harness waited
    auto tap =
        cg::createEventTap(cg::TapLocation::session, cg::TapPlacement::headInsert, cg::TapOptions::listenOnly,
                           cg::maskBit(cg::leftMouseDown) | cg::maskBit(cg::leftMouseDragged) |
                               cg::maskBit(cg::leftMouseUp) | cg::maskBit(cg::flagsChanged),
                           [&](cg::EventType type, const cg::Event&) -> std::optional<cg::Event> {
                               types.push_back(type);
                               // Mouse down reaches the tap before the window is raised or dragged.
                               if (type == cg::leftMouseDown) {
                                   // The pressed-button state holds exactly the left-button bit at
                                   // this point.
                                   EXPECT_EQ(cg::pressedMouseButtons(), cg::leftButtonBit);
                               }
                               return std::nullopt;
                           });
    tap->runLoopSource()->addTo(loop);
    // The monitor records each event's numeric type, in the same order in which the tap saw the
    // three types.
    workspace::addGlobalMonitor(70, [&](const cg::Event& e) { note("mouse " + std::to_string(e.type)); });

    // A drag that starts in the title bar moves the window.
    desk->mouseDown({150, 110});
    desk->mouseDrag({250, 160});
    desk->mouseUp({250, 160});
    desk->runUntilIdle();
    EXPECT_EQ(types, (std::vector<cg::EventType>{cg::leftMouseDown, cg::leftMouseDragged, cg::leftMouseUp}));
    EXPECT_EQ(monitored(), (std::vector<std::string>{"mouse 1", "mouse 6", "mouse 2"}));
    // The pointer went from (150,110) to (250,160), a move of +100,+50, so the origin goes from
    // (100,100) to (200,150) and the 400 by 300 size stays.
    EXPECT_EQ(desk->window(w).frame, (Rect{200, 150, 400, 300}));
    // The click also made the window's application frontmost.
    EXPECT_EQ(workspace::frontmostApplication()->pid, notesPid) << "the click activated the application";
    // Once the button is up, no button is held.
    EXPECT_EQ(cg::pressedMouseButtons(), 0u);
}

// Buttons 1 and 2 reach a listen-only tap as right and other event types, and each event carries
// its button number in fieldMouseButtonNumber. The pressed-button state shows the held button
// during down and drag and is empty on up.
TEST_F(DesktopInputTest, TheRightAndMiddleButtonsPassTheTapsWithTheirNumbersAsTheLeftOneDoes) {
    startThread("Corvane 입력 끌기");
    const auto w = desk->addWindow(notesPid, {.frame = {100, 100, 400, 300}});
    std::vector<std::pair<cg::EventType, std::int64_t>> seenByTap;
    std::vector<std::uint32_t> held;
    auto tap =
        cg::createEventTap(cg::TapLocation::session, cg::TapPlacement::headInsert, cg::TapOptions::listenOnly,
                           cg::maskBit(cg::rightMouseDown) | cg::maskBit(cg::rightMouseDragged) |
                               cg::maskBit(cg::rightMouseUp) | cg::maskBit(cg::otherMouseDown) |
                               cg::maskBit(cg::otherMouseDragged) | cg::maskBit(cg::otherMouseUp),
                           [&](cg::EventType type, const cg::Event& e) -> std::optional<cg::Event> {
                               seenByTap.emplace_back(type, e.integerField(cg::fieldMouseButtonNumber));
                               // Sampled inside the callback, so it records the button state as
                               // the tap saw each event.
                               held.push_back(cg::pressedMouseButtons());
                               return e;
                           });
    tap->runLoopSource()->addTo(loop);

    // In the title bar: only the left button drags a window.
    for (int button : {1, 2}) {
        desk->buttonDown(button, {150, 110});
        desk->buttonDrag(button, {250, 160});
        desk->buttonUp(button, {250, 160});
    }
    desk->runUntilIdle();

    EXPECT_EQ(seenByTap, (std::vector<std::pair<cg::EventType, std::int64_t>>{{cg::rightMouseDown, 1},
                                                                              {cg::rightMouseDragged, 1},
                                                                              {cg::rightMouseUp, 1},
                                                                              {cg::otherMouseDown, 2},
                                                                              {cg::otherMouseDragged, 2},
                                                                              {cg::otherMouseUp, 2}}));
    // Each up event sees an empty state, because the button is already released when the tap gets
    // it.
    EXPECT_EQ(held, (std::vector<std::uint32_t>{cg::rightButtonBit, cg::rightButtonBit, 0,
                                                cg::middleButtonBit, cg::middleButtonBit, 0}));
    // Neither button moved the window, although both drags started at the same title-bar point
    // where a left drag does move it.
    EXPECT_EQ(desk->window(w).frame, (Rect{100, 100, 400, 300}));
    // The pointer still follows these drags and ends at the last point passed.
    EXPECT_EQ(cg::pointerLocation(), Point(250, 160));
}

// Each key event the desktop delivers gets a fate naming either the tap that swallowed it or the
// pid that received it. A flags change gets no fate, and the list keeps only the newest
// maxKeyFates entries.
TEST_F(DesktopInputTest, EachKeysFateNamesTheTapThatSwallowedItOrTheApplicationItReached) {
    startThread("Corvane 입력 단축키");
    // The application has to be active, so that the keys no tap swallows name notesPid as their
    // receiver.
    desk->activate(notesPid);
    auto tap = cg::createEventTap(cg::TapLocation::session, cg::TapPlacement::headInsert,
                                  cg::TapOptions::active, cg::maskBit(cg::keyDown),
                                  [&](cg::EventType, const cg::Event& e) -> std::optional<cg::Event> {
                                      if (e.keyCode() == leftArrow) {
                                          return std::nullopt;
                                      }
                                      return e;
                                  });
    tap->runLoopSource()->addTo(loop);

    desk->keyDown(leftArrow);
    desk->keyUp(leftArrow);
    // The second argument marks the press as an autorepeat, which its fate records.
    desk->keyDown(12, true);
    desk->setFlags(cg::flagShift); // not a key event: not kept

    const auto fates = desk->keyFates();
    // Three fates, for the down, the up and the autorepeat down; the flags change added none.
    ASSERT_EQ(fates.size(), 3u);
    EXPECT_EQ(fates[0].type, cg::keyDown);
    ASSERT_TRUE(fates[0].swallowedBy);
    // The tap is named by the pid of the process that made it, the desktop's default ownPid, and
    // by a number, which is 1 for this first tap.
    EXPECT_EQ(fates[0].swallowedBy->pid, sim::Desktop::Options{}.ownPid) << "this process made the tap";
    EXPECT_EQ(fates[0].swallowedBy->number, 1u);
    EXPECT_FALSE(fates[0].receiver);
    // The tap only takes presses: the release reaches Notes.
    EXPECT_EQ(fates[1].type, cg::keyUp);
    EXPECT_FALSE(fates[1].swallowedBy);
    EXPECT_EQ(fates[1].receiver, notesPid);
    EXPECT_EQ(fates[2].keyCode, 12);
    EXPECT_TRUE(fates[2].autorepeat);
    EXPECT_EQ(fates[2].receiver, notesPid);

    // Only the latest are kept.
    for (std::size_t i = 0; i < sim::Desktop::maxKeyFates; ++i) {
        desk->keyUp(13);
    }
    EXPECT_EQ(desk->keyFates().size(), sim::Desktop::maxKeyFates);
    EXPECT_EQ(desk->keyFates().front().keyCode, 13);
}

TEST_F(DesktopInputTest, DragBelowTheTitleBarDoesNotMoveTheWindow) {
    // A press 10 below the top edge drags the window in the other tests; this one is 100 below it,
    // and the frame stays where it was.
    const auto w = desk->addWindow(notesPid, {.frame = {100, 100, 400, 300}});
    desk->mouseDown({150, 200});
    desk->mouseDrag({250, 260});
    desk->mouseUp({250, 260});
    EXPECT_EQ(desk->window(w).frame, (Rect{100, 100, 400, 300}));
}

// When the desktop disables taps, the callback gets notice types instead of events; this callback
// records each notice and enables the tap again from inside itself.
TEST_F(DesktopInputTest, DisabledNoticesReachTheCallbackWhichMayEnableAgain) {
    startThread("Corvane 입력 끌기");
    std::vector<cg::EventType> notices;
    // Declared before it is assigned so that the callback can capture tap by reference; the
    // notices arrive only after the assignment.
    std::shared_ptr<cg::EventTap> tap;
    tap =
        cg::createEventTap(cg::TapLocation::session, cg::TapPlacement::headInsert, cg::TapOptions::listenOnly,
                           cg::maskBit(cg::leftMouseDown), [&](cg::EventType type, const cg::Event& e) {
                               // Both notice types reach the callback although the mask names only
                               // leftMouseDown.
                               if (type == cg::tapDisabledByTimeout || type == cg::tapDisabledByUserInput) {
                                   notices.push_back(type);
                                   tap->setEnabled(true);
                               }
                               return std::optional<cg::Event>(e);
                           });
    tap->runLoopSource()->addTo(loop);
    desk->disableTaps(cg::tapDisabledByTimeout);
    desk->disableTaps(cg::tapDisabledByUserInput);
    desk->runUntilIdle();
    EXPECT_EQ(notices, (std::vector<cg::EventType>{cg::tapDisabledByTimeout, cg::tapDisabledByUserInput}));
    // The re-enable made in the last notice is still in effect.
    EXPECT_TRUE(tap->isEnabled());
}

// Creating a tap yields null while the desktop is untrusted. Once it is trusted, a tap is created,
// but with its source on no run loop its swallow-everything callback cannot keep the key from the
// monitor.
TEST_F(DesktopInputTest, TapsNeedTrustAndARunLoop) {
    desk->setTrusted(false);
    auto refused = cg::createEventTap(
        cg::TapLocation::session, cg::TapPlacement::headInsert, cg::TapOptions::active,
        cg::maskBit(cg::keyDown), [](cg::EventType, const cg::Event&) { return std::optional<cg::Event>(); });
    EXPECT_EQ(refused, nullptr);

    desk->setTrusted(true);
    auto unserved = cg::createEventTap(
        cg::TapLocation::session, cg::TapPlacement::headInsert, cg::TapOptions::active,
        cg::maskBit(cg::keyDown), [](cg::EventType, const cg::Event&) { return std::optional<cg::Event>(); });
    ASSERT_TRUE(unserved);
    workspace::addGlobalMonitor(cg::maskBit(cg::keyDown), [&](const cg::Event&) { note("key"); });
    desk->keyDown(1);
    desk->runUntilIdle();
    EXPECT_EQ(monitored().size(), 1u) << "a tap whose source is on no run loop sees nothing";
}

// A local monitor sees presses in this process's own windows, and a global one sees presses
// elsewhere, such as on the desktop. A removed monitor sees nothing more.
TEST_F(DesktopInputTest, LocalMonitorsSeeInputForOurOwnWindows) {
    // The panel spans x 0 to 300 and y 100 to 140, so it covers the first press at (10,110).
    const auto panel = cg::createWindow(cg::floatingWindowLevel, {0, 100, 300, 40});
    cg::orderFrontRegardless(panel);
    // Returning the event passes it on rather than dropping it.
    auto local = workspace::addLocalMonitor(cg::maskBit(cg::leftMouseDown), [&](const cg::Event& e) {
        note("local");
        return std::optional<cg::Event>(e);
    });
    auto global = workspace::addGlobalMonitor(cg::maskBit(cg::leftMouseDown),
                                              [&](const cg::Event&) { note("global"); });
    desk->mouseDown({10, 110});
    desk->mouseUp({10, 110});
    desk->mouseDown({500, 500}); // the desktop, another application's
    desk->mouseUp({500, 500});
    desk->runUntilIdle();
    // After removal the third press at (500,500) records nothing, so the list ends with two
    // entries.
    workspace::removeMonitor(global);
    desk->mouseDown({500, 500});
    desk->runUntilIdle();
    EXPECT_EQ(monitored(), (std::vector<std::string>{"local", "global"}));
    workspace::removeMonitor(local);
}

} // namespace
