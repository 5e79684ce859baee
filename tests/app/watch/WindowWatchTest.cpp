/*
 * Tests WindowWatch against a simulated desktop running on virtual time. Each fixture installs a
 * log sink that collects lines under a mutex, builds one display with a Notes app and window, and
 * creates a watcher whose handler appends every Event to a vector. Tests drive the desktop and
 * then call arrived(), which runs the main queue until idle and takes the collected events, so
 * each check sees only what arrived since the previous call. Application, system, mouse and
 * accessibility paths are checked separately, along with watch and unwatch bookkeeping, failure
 * logging, a missing handler, stop() and destruction.
 */
#include "Corvane/watch/WindowWatch.h"

#include "platform/ax/Accessibility.h"
#include "platform/sim/Desktop.h"
#include "platform/system/SystemLog.h"
#include "platform/workspace/Notifications.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;
namespace sim = platform::sim;
namespace ws = platform::workspace;
using Event = WindowWatch::Event;
using Kind = WindowWatch::Event::Kind;

namespace corvane::app {
// Lets gtest print an Event in failure messages as kind, name, pid, an "element" marker when one
// is set, and point. It sits in the Event's namespace so that argument-dependent lookup finds it.
void PrintTo(const WindowWatch::Event& e, std::ostream* os) {
    *os << toString(e.kind) << "(" << e.name << " pid " << e.pid << (e.element ? " element" : "") << " at "
        << e.point << ")";
}
} // namespace corvane::app

namespace {

constexpr platform::Pid notes = 501;
constexpr platform::Pid mail = 502;

class WindowWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous sink is kept so TearDown can put it back, and the mutex serialises appends
        // to logLines.
        previousSink = platform::system::setLogSink([this](std::string_view line) {
            std::lock_guard guard(logLock);
            logLines.emplace_back(line);
        });
        desk = sim::Desktop::virtualTime();
        desk->addDisplay({.frame = {0, 0, 1440, 900}});
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        window = desk->addWindow(notes, {.frame = {100, 100, 800, 600}, .title = "Groceries"});
        // Queued desktop work from setup is finished before the watcher and its handler exist.
        desk->runUntilIdle();
        watcher = WindowWatch::make();
        watcher->handler = [this](const Event& e) { events.push_back(e); };
    }

    void TearDown() override {
        // The watcher goes away while this fixture's sink is still installed; only then is the
        // previous sink restored.
        watcher.reset();
        platform::system::setLogSink(previousSink);
    }

    // Runs the main queue and answers what arrived since the last call.
    std::vector<Event> arrived() {
        desk->runUntilIdle();
        // std::exchange hands back the collected events and leaves the vector empty for the next
        // call.
        return std::exchange(events, {});
    }

    // Works like arrived() but keeps only each event's kind, for checks that ignore names, pids
    // and elements.
    std::vector<Kind> kinds() {
        std::vector<Kind> found;
        for (const auto& e : arrived()) {
            found.push_back(e.kind);
        }
        return found;
    }

    std::shared_ptr<sim::Desktop> desk;
    std::shared_ptr<WindowWatch> watcher;
    std::vector<Event> events;
    platform::cg::WindowNumber window = 0;
    std::mutex logLock;
    std::vector<std::string> logLines;
    platform::system::LogSink previousSink;
};

} // namespace

TEST_F(WindowWatchTest, WorkspaceNotificationsBecomeApplicationEvents) {
    watcher->start();
    // start() leaves eleven registration tokens, and StoppedOrGoneWatcherSendsNothing expects zero
    // after stop().
    EXPECT_EQ(watcher->tokenCount(), 11u);
    desk->addApp({.pid = mail, .bundleID = "com.example.mail", .name = "Mail"});
    // Each desktop action is followed by its own arrived(), so every step must yield exactly one
    // application event of the matching kind for the right pid.
    EXPECT_EQ(arrived(), std::vector<Event>{Event::application(Kind::launched, mail)});
    desk->activate(mail);
    EXPECT_EQ(arrived(), std::vector<Event>{Event::application(Kind::activated, mail)});
    desk->hide(notes);
    EXPECT_EQ(arrived(), std::vector<Event>{Event::application(Kind::hidden, notes)});
    desk->unhide(notes);
    EXPECT_EQ(arrived(), std::vector<Event>{Event::application(Kind::shown, notes)});
    desk->quit(mail);
    EXPECT_EQ(arrived(), std::vector<Event>{Event::application(Kind::terminated, mail)});
}

TEST_F(WindowWatchTest, SystemNotificationsAndEachWakeSource) {
    watcher->start();
    // Seven notifications go in but six kinds come out. didWake, screensDidWake,
    // sessionDidBecomeActive and the distributed unlock notification all map to wake, and
    // willPowerOff yields nothing.
    desk->postNotification(ws::Notification::activeSpaceDidChange);
    desk->postNotification(ws::Notification::screenParametersDidChange);
    desk->postNotification(ws::Notification::didWake);
    desk->postNotification(ws::Notification::screensDidWake);
    desk->postNotification(ws::Notification::sessionDidBecomeActive);
    ws::postDistributedNotification("com.apple.screenIsUnlocked");
    desk->postNotification(ws::Notification::willPowerOff);
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::space, Kind::screens, Kind::wake, Kind::wake, Kind::wake,
                                          Kind::wake}));
}

TEST_F(WindowWatchTest, MouseMonitorSendsDownDragAndUp) {
    watcher->start();
    // On the desktop, away from every window, so that no application is activated.
    desk->mouseDown({1000, 800});
    // Only the mouse-down carries its location; the drag and the up arrive as plain events with no
    // point.
    desk->mouseDrag({1010, 810});
    desk->mouseUp({1010, 810});
    EXPECT_EQ(arrived(), (std::vector<Event>{Event::mouseDownAt({1000, 800}),
                                             Event::plain(Kind::mouseDragged), Event::plain(Kind::mouseUp)}));
}

TEST_F(WindowWatchTest, AccessibilityNotificationsOfWatchedApplications) {
    watcher->start();
    // No observer exists for Notes before watch(), so moving its window through the app produces
    // no accessibility event.
    desk->setFrameByApp(window, {120, 100, 800, 600});
    EXPECT_TRUE(arrived().empty()) << "not watched yet";

    watcher->watch(notes);
    // A second watch of the same pid adds nothing; the move below must produce one AXWindowMoved,
    // not two.
    watcher->watch(notes);
    const auto observer = watcher->observer(notes);
    ASSERT_TRUE(observer);
    desk->setFrameByApp(window, {140, 100, 800, 600});
    const auto element = desk->windowElement(window);
    EXPECT_EQ(arrived(), std::vector<Event>{Event::axNotification("AXWindowMoved", notes, element)})
        << "watching twice makes one observer";

    const auto second = desk->addWindow(notes, {.frame = {0, 0, 300, 300}});
    // A new window may bring several notifications, and the test only needs the first to be
    // AXWindowCreated carrying the new window's element.
    const auto created = arrived();
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created.front(), Event::axNotification("AXWindowCreated", notes, desk->windowElement(second)));
}

TEST_F(WindowWatchTest, PerWindowNotificationsAreRemovedByUnwatchWindow) {
    watcher->watch(notes);
    const auto element = desk->windowElement(window);
    // Adds each per-window notification to the observer for this one element, so unwatchWindow has
    // something to remove.
    for (const auto name : WindowWatch::windowNotifications) {
        watcher->observer(notes)->addNotification(element, name);
    }
    desk->setTitle(window, "Shopping");
    EXPECT_EQ(arrived(), std::vector<Event>{Event::axNotification("AXTitleChanged", notes, element)});
    watcher->unwatchWindow(element, notes);
    desk->setTitle(window, "Errands");
    EXPECT_TRUE(arrived().empty());
    watcher->unwatchWindow(element, mail); // not watched: nothing happens
}

TEST_F(WindowWatchTest, UnwatchDropsTheObserverAndWatchMakesANewOne) {
    watcher->unwatch(notes); // not watched: nothing happens
    watcher->watch(notes);
    const auto first = watcher->observer(notes);
    // After unwatch the observer is gone, and a later watch must build a new one instead of
    // handing back the old pointer.
    watcher->unwatch(notes);
    EXPECT_EQ(watcher->observer(notes), nullptr);
    desk->setFrameByApp(window, {150, 100, 800, 600});
    EXPECT_TRUE(arrived().empty());
    watcher->watch(notes);
    EXPECT_NE(watcher->observer(notes), first);
    desk->setFrameByApp(window, {160, 100, 800, 600});
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::ax});
}

TEST_F(WindowWatchTest, FailedWatchIsLoggedAndTriedAgain) {
    // While the desktop is untrusted, watch() leaves no observer behind and writes exactly one log
    // line naming pid 501.
    desk->setTrusted(false);
    watcher->watch(notes);
    EXPECT_EQ(watcher->observer(notes), nullptr);
    EXPECT_EQ(logLines, std::vector<std::string>{"Corvane: 501 감시를 못 걸음"});
    // Once trust returns, the same call succeeds, so an earlier failure does not block later
    // attempts.
    desk->setTrusted(true);
    watcher->watch(notes);
    EXPECT_NE(watcher->observer(notes), nullptr);
}

TEST_F(WindowWatchTest, WithoutHandlerEventsAreDropped) {
    // With a null handler the desktop still produces accessibility, wake and mouse events, and the
    // watcher discards them.
    watcher->handler = nullptr;
    watcher->start();
    watcher->watch(notes);
    desk->setFrameByApp(window, {170, 100, 800, 600});
    desk->postNotification(ws::Notification::didWake);
    desk->mouseDown({10, 10});
    desk->runUntilIdle();
    EXPECT_TRUE(events.empty());
}

TEST_F(WindowWatchTest, StoppedOrGoneWatcherSendsNothing) {
    watcher->start();
    watcher->watch(notes);
    // stop() undoes both start() and watch(): the observer is dropped and the token count falls to
    // zero.
    watcher->stop();
    EXPECT_EQ(watcher->observer(notes), nullptr);
    EXPECT_EQ(watcher->tokenCount(), 0u);
    desk->setFrameByApp(window, {180, 100, 800, 600});
    desk->postNotification(ws::Notification::didWake);
    desk->mouseDown({10, 10});
    EXPECT_TRUE(arrived().empty());

    // A watcher that goes away removes what it registered; nothing reaches its old handler.
    auto count = std::make_shared<int>(0);
    auto other = WindowWatch::make();
    // The lambda co-owns count, so the test can still read it after the handler is destroyed along
    // with other.
    other->handler = [count](const Event&) { ++*count; };
    other->start();
    other->watch(notes);
    // Releasing the last reference destroys the watcher without any stop() call, so destruction
    // alone must remove its registrations.
    other.reset();
    desk->setFrameByApp(window, {190, 100, 800, 600});
    desk->postNotification(ws::Notification::didWake);
    desk->runUntilIdle();
    EXPECT_EQ(*count, 0);
}
