// The client backend against a desk: the same answers as the desktop in process, pushes on the client's
// run loops, and the client as an application with its own windows.
#include "DeskFixture.h"

#include "platform/ax/Accessibility.h"
#include "platform/cg/WindowList.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"
#include "platform/workspace/Workspace.h"

#include <atomic>

namespace corvane::test {
namespace {

namespace ax = platform::ax;
namespace cg = platform::cg;
namespace ws = platform::workspace;
using corvane::Point;
using corvane::Rect;

using DeskClientTest = DeskFixture;

TEST_F(DeskClientTest, AttributeReadsEqualTheDesktopInProcess) {
    auto client = connectClient();
    // The elements include a window reference naming no window (999 of pid 501), and the
    // attributes include an unknown one, so error answers are compared as well as values.
    const std::vector<ax::ElementRef> elements{
        desk->axApplication(501), desk->axApplication(502),
        desk->windowElement(101), desk->windowElement(202),
        desk->axSystemWide(),     ax::ElementRef{ax::ElementKind::window, 501, 999}};
    const std::vector<std::string> attributes{
        "AXWindows", "AXTitle",         "AXPosition",  "AXSize",        "AXRole",
        "AXSubrole", "AXFocusedWindow", "AXMinimized", "AXCloseButton", "AXNoSuchAttribute"};
    // Every element and attribute pair is read both ways; errors and values must match exactly,
    // and a mismatched value is printed through describe.
    for (const auto& element : elements) {
        for (const auto& attribute : attributes) {
            const auto local = desk->axCopyAttribute(element, attribute);
            const auto remote = client->axCopyAttribute(element, attribute);
            EXPECT_EQ(remote.error, local.error) << attribute;
            EXPECT_EQ(remote.value, local.value) << attribute << ": " << platform::cf::describe(remote.value);
        }
        EXPECT_EQ(client->axWindowNumber(element), desk->axWindowNumber(element));
        EXPECT_EQ(client->axPid(element), desk->axPid(element));
    }
}

TEST_F(DeskClientTest, WindowListsScreensAndApplicationsEqualTheDesktopInProcess) {
    auto client = connectClient();
    // Two option sets: every window, and on-screen windows without desktop elements.
    for (cg::ListOptions options : {cg::listAll, cg::listOnScreenOnly | cg::listExcludeDesktopElements}) {
        const auto local = desk->cgWindowList(options, cg::nullWindow);
        const auto remote = client->cgWindowList(options, cg::nullWindow);
        ASSERT_TRUE(local && remote);
        EXPECT_EQ(*remote, *local);
    }
    // A list relative to window 101 and a description that includes the unknown number 7777 must
    // also match.
    EXPECT_EQ(client->cgWindowList(cg::listOnScreenBelowWindow, 101),
              desk->cgWindowList(cg::listOnScreenBelowWindow, 101));
    EXPECT_EQ(client->cgDescribeWindows({202, 7777, 101}), desk->cgDescribeWindows({202, 7777, 101}));
    EXPECT_EQ(client->wsScreens(), desk->wsScreens());
    EXPECT_EQ(client->wsRunningApplications(), desk->wsRunningApplications());
    EXPECT_EQ(client->cgActiveDisplays(), desk->cgActiveDisplays());
    EXPECT_EQ(client->cgDisplayBounds(desk->cgMainDisplay()), desk->cgDisplayBounds(desk->cgMainDisplay()));
    // A point far outside every display is expected to belong to none.
    EXPECT_EQ(client->cgDisplayAtPoint({5000, 5000}), std::nullopt);

    // When the desk's window list fails, the client reports failure too rather than returning an
    // earlier list.
    desk->setWindowListFails(true);
    EXPECT_EQ(client->cgWindowList(cg::listAll, cg::nullWindow), std::nullopt);
}

TEST_F(DeskClientTest, TheKeptWindowListStaysRightAsTheDesktopChanges) {
    auto client = connectClient();
    const cg::ListOptions onScreen = cg::listOnScreenOnly | cg::listExcludeDesktopElements;
    // After each change, compares both option sets and the description of 101 and 202; the label
    // says which change broke the match.
    const auto sameAsInProcess = [&](const char* after) {
        for (cg::ListOptions options : {onScreen, cg::listAll}) {
            EXPECT_EQ(client->cgWindowList(options, cg::nullWindow),
                      desk->cgWindowList(options, cg::nullWindow))
                << after;
        }
        EXPECT_EQ(client->cgDescribeWindows({101, 202}), desk->cgDescribeWindows({101, 202})) << after;
    };
    sameAsInProcess("the first read");
    // A second read with nothing changed must match as well as the first.
    sameAsInProcess("a read with nothing changed");
    desk->setFrameByApp(101, {130, 110, 600, 400});
    sameAsInProcess("a move");
    // The added window's number is kept because it is moved to the second Space further down.
    const cg::WindowNumber added = desk->addWindow(502, {.frame = {10, 40, 300, 200}, .title = "New"});
    sameAsInProcess("an added window");
    desk->destroyWindow(102);
    sameAsInProcess("a removed window");
    desk->raiseByApp(201);
    sameAsInProcess("a raise");
    // The switch puts 202 on screen and takes 101 off without any frame change, so the on-screen
    // list changes by Space alone.
    desk->switchSpace(desk->cgMainDisplay(), desk->spaces(desk->cgMainDisplay()).at(1));
    sameAsInProcess("a Space change");
    desk->moveToSpace(added, desk->spaces(desk->cgMainDisplay()).at(1));
    desk->minimize(202);
    sameAsInProcess("a window moved to the Space and one minimised");
    // The editor erases the number key from 201's list entry, so the client must reproduce an
    // entry that lacks its number.
    desk->setListEntryEditor(201,
                             [](platform::cf::Dictionary& d) { d.erase(std::string(cg::windowNumberKey)); });
    sameAsInProcess("an entry without its number");
    // Quitting 502 removes its windows from both lists.
    desk->quit(502);
    sameAsInProcess("an application quit");
}

TEST_F(DeskClientTest, AttributeWritesReachTheDesktop) {
    auto client = connectClient();
    const auto window = desk->windowElement(101);
    // The position is taken as given, but the 100 x 100 size is raised to 101's minimum of 300 x
    // 200, as the frame check shows.
    EXPECT_EQ(client->axSetAttribute(window, "AXPosition", Point{30, 40}), ax::success);
    EXPECT_EQ(client->axSetAttribute(window, "AXSize", corvane::Size{100, 100}), ax::success);
    // The application keeps its minimum size.
    EXPECT_EQ(desk->window(101).frame, Rect(30, 40, 300, 200));
    // A value of the wrong type gets the same error code through the client as in process.
    EXPECT_EQ(client->axSetAttribute(window, "AXPosition", "not a point"),
              desk->axSetAttribute(window, "AXPosition", "not a point"));
    // AXRaise through the client brings 201 to the front of the desk's order.
    EXPECT_EQ(client->axPerformAction(desk->windowElement(201), "AXRaise"), ax::success);
    EXPECT_EQ(desk->windowOrder().front(), 201u);
}

TEST_F(DeskClientTest, PrivateFunctionsAnswerThroughTheDesk) {
    auto client = connectClient();
    // Lookups return a variant of function types; std::get picks the expected one and would throw
    // if the lookup held another.
    auto connection = client->cgLookupPrivateFunction("CGSMainConnectionID");
    ASSERT_TRUE(connection);
    const auto id = std::get<cg::MainConnectionIDFunction>(*connection)();
    auto spaces = client->cgLookupPrivateFunction("SLSCopyManagedDisplaySpaces");
    ASSERT_TRUE(spaces);
    auto local = std::get<cg::CopyManagedDisplaySpacesFunction>(
        *desk->cgLookupPrivateFunction("SLSCopyManagedDisplaySpaces"));
    // Called through the client with the client's connection id, the spaces function must return
    // what the in-process one returns.
    EXPECT_EQ(std::get<cg::CopyManagedDisplaySpacesFunction>(*spaces)(id), local(id));
    // A name the desk does not provide yields an empty result.
    EXPECT_FALSE(client->cgLookupPrivateFunction("SLSMainConnectionID"));
}

TEST_F(DeskClientTest, TheClientIsAnAccessoryApplicationWithItsOwnWindows) {
    auto client = connectClient();
    // The client is expected to appear as the application it connected as: clientPid, "Tester",
    // accessory policy.
    const auto me = client->wsCurrentApplication();
    EXPECT_EQ(me.pid, clientPid);
    EXPECT_EQ(me.localizedName, "Tester");
    EXPECT_EQ(me.activationPolicy, ws::ActivationPolicy::accessory);

    const auto panel = client->cgCreateWindow(cg::floatingWindowLevel, Rect{10, 30, 200, 40});
    ASSERT_NE(panel, cg::nullWindow);
    // Returns the owner pid of the panel's on-screen entry, or an empty optional. Both returns
    // must have one type for the lambda to deduce, so asInt yields an optional int64.
    auto listed = [&] {
        const auto list = client->cgWindowList(cg::listOnScreenOnly, cg::nullWindow);
        for (const auto& entry : *list) {
            if (entry.find(cg::windowNumberKey)->asUInt32() == panel) {
                return entry.find(cg::windowOwnerPIDKey)->asInt();
            }
        }
        return std::optional<std::int64_t>();
    };
    EXPECT_EQ(listed(), std::nullopt) << "a new window is ordered out";
    client->cgOrderFrontRegardless(panel);
    // Once ordered front, the panel is listed and owned by the client's pid.
    EXPECT_EQ(listed(), clientPid);
    EXPECT_TRUE(client->cgMoveWindow(panel, {50, 60}));
    EXPECT_EQ(client->cgWindowFrame(panel), Rect(50, 60, 200, 40));

    // Another process may not touch it.
    auto other = connectClient(4343, "Other");
    // A second client with pid 4343 cannot move the first client's window, destroy it or read its
    // frame; the destroy is ignored and the window stays.
    EXPECT_FALSE(other->cgMoveWindow(panel, {0, 0}));
    other->cgDestroyWindow(panel);
    EXPECT_TRUE(desk->hasWindow(panel));
    EXPECT_EQ(other->cgWindowFrame(panel), std::nullopt);

    // A client that goes is an application that quit.
    client->close();
    // The desk removes the window and terminates the application asynchronously, so the test pumps
    // until it does.
    EXPECT_TRUE(pumpUntil([&] { return !desk->hasWindow(panel); }));
    EXPECT_TRUE(desk->app(clientPid)->terminated);
}

TEST_F(DeskClientTest, ObserverNotificationsArriveOnTheMainQueue) {
    auto client = connectClient();
    std::vector<std::pair<ax::ElementRef, std::string>> seen;
    bool onMain = true;
    // onMain turns false if any call ever runs off the main queue, and stays false.
    auto result = client->axCreateObserver(501, [&](const ax::ElementRef& e, const std::string& name) {
        onMain = onMain && platform::dispatch::isMain();
        seen.emplace_back(e, name);
    });
    ASSERT_EQ(result.error, ax::success);
    EXPECT_EQ(result.observer->addNotification(desk->axApplication(501), "AXWindowCreated"), ax::success);
    // Registering the same notification twice is refused with notificationAlreadyRegistered.
    EXPECT_EQ(result.observer->addNotification(desk->axApplication(501), "AXWindowCreated"),
              ax::notificationAlreadyRegistered);
    // The observer is attached to the main run loop before the window is added, and its callback
    // is expected to run there.
    result.observer->addToMainRunLoop();
    const auto number = desk->addWindow(501, {.title = "New"});
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front().first, desk->windowElement(number));
    EXPECT_EQ(seen.front().second, "AXWindowCreated");
    EXPECT_TRUE(onMain);

    // For pid 777, which has no application, observer creation fails through the client with the
    // same error as in process.
    EXPECT_EQ(client->axCreateObserver(777, [](const ax::ElementRef&, const std::string&) {}).error,
              desk->axCreateObserver(777, [](const ax::ElementRef&, const std::string&) {}).error);
}

TEST_F(DeskClientTest, WorkspaceAndDistributedNotificationsArePushed) {
    auto client = connectClient();
    // A second client posts the distributed notification, so it travels from one client through
    // the desk to the other.
    auto other = connectClient(4343, "Other");
    std::vector<ws::NotificationInfo> launches;
    std::vector<std::string> distributed;
    client->wsAddObserver(ws::Notification::didLaunchApplication,
                          [&](const ws::NotificationInfo& info) { launches.push_back(info); });
    const auto token = client->wsAddDistributedObserver(
        "kr.halvory.corvane.reopen", [&](const std::string& name) { distributed.push_back(name); });
    // Adding an application on the desk produces the didLaunchApplication push.
    desk->addApp({.pid = 777, .bundleID = "com.example.late", .name = "Late"});
    other->wsPostDistributedNotification("kr.halvory.corvane.reopen");
    ASSERT_TRUE(pumpUntil([&] { return !launches.empty() && !distributed.empty(); }));
    ASSERT_TRUE(launches.front().application);
    EXPECT_EQ(launches.front().application->pid, 777);
    EXPECT_EQ(distributed.front(), "kr.halvory.corvane.reopen");

    // After the distributed observer is removed, a second post must not reach it. The later launch
    // of 778 is what the test waits for before counting.
    client->wsRemoveObserver(token);
    other->wsPostDistributedNotification("kr.halvory.corvane.reopen");
    desk->addApp({.pid = 778, .name = "Later"});
    ASSERT_TRUE(pumpUntil([&] { return launches.size() == 2; }));
    EXPECT_EQ(distributed.size(), 1u);
}

TEST_F(DeskClientTest, TapEventsRunOnTheTapThreadAndMaySwallow) {
    auto client = connectClient();
    // Key code 53 is the one the tap swallows.
    constexpr std::int64_t escape = 53;
    // Atomic because the callback increments it on the tap thread while the main thread reads it.
    std::atomic<int> tapped{0};
    std::string threadName;
    auto tap = client->cgCreateEventTap(cg::TapLocation::session, cg::TapPlacement::headInsert,
                                        cg::TapOptions::active, cg::maskBit(cg::keyDown),
                                        [&](cg::EventType, const cg::Event& e) -> std::optional<cg::Event> {
                                            threadName = platform::dispatch::Thread::currentName();
                                            ++tapped;
                                            // Returning nullopt swallows the event; returning it
                                            // passes it on to the desk's other receivers.
                                            if (e.keyCode() == escape) {
                                                return std::nullopt;
                                            }
                                            return e;
                                        });
    ASSERT_TRUE(tap);
    // The tap's source runs on its own thread, whose run loop blocks until stopped.
    auto tapThread = platform::dispatch::Thread::start("test.tap", platform::dispatch::QoS::userInteractive,
                                                       [] { platform::dispatch::RunLoop::current()->run(); });
    tap->runLoopSource()->addTo(tapThread->runLoop());
    std::vector<std::int64_t> delivered;
    desk->wsAddGlobalMonitor(cg::maskBit(cg::keyDown),
                             [&](const cg::Event& e) { delivered.push_back(e.keyCode()); });

    // Key 53 and then key 12 are sent; only 12 should reach the global monitor.
    EXPECT_EQ(ctl({"key", "53"}), 0);
    EXPECT_EQ(ctl({"key", "12"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(tapped, 2);
    EXPECT_EQ(threadName, "test.tap");
    EXPECT_EQ(delivered, std::vector<std::int64_t>{12}) << "the tap swallowed escape";

    // A disabled tap sees nothing further, so the count stays at 2.
    tap->setEnabled(false);
    EXPECT_FALSE(tap->isEnabled());
    EXPECT_EQ(ctl({"key", "53"}), 0);
    EXPECT_EQ(tapped, 2);
    // The run loop is stopped and the thread joined before the test returns, because the callback
    // refers to this test's locals.
    tapThread->runLoop()->stop();
    tapThread->join();
}

TEST_F(DeskClientTest, UntrustedClientsGetNoTapAndDisabledAccess) {
    auto client = connectClient();
    // Revoking trust leaves the client untrusted: attribute reads fail with apiDisabled and no
    // event tap is created.
    EXPECT_EQ(ctl({"trust", "revoke"}), 0);
    EXPECT_FALSE(client->axIsProcessTrusted(false));
    EXPECT_EQ(client->axCopyAttribute(desk->axApplication(501), "AXWindows").error, ax::apiDisabled);
    EXPECT_EQ(client->cgCreateEventTap(cg::TapLocation::session, cg::TapPlacement::headInsert,
                                       cg::TapOptions::listenOnly, cg::maskBit(cg::keyDown),
                                       [](cg::EventType, const cg::Event& e) { return e; }),
              nullptr);
    // Granting trust again restores it.
    EXPECT_EQ(ctl({"trust", "grant"}), 0);
    EXPECT_TRUE(client->axIsProcessTrusted(false));
}

TEST_F(DeskClientTest, AHungApplicationFailsAfterTheMessagingTimeout) {
    auto client = connectClient();
    // A 0.05-second timeout on the system-wide element makes a request to a hung application give
    // up quickly.
    ASSERT_EQ(client->axSetMessagingTimeout(client->axSystemWide(), 0.05f), ax::success);
    EXPECT_EQ(ctl({"hang", "501"}), 0);
    // Hung 501 answers cannotComplete once the timeout passes.
    EXPECT_EQ(client->axCopyAttribute(desk->axApplication(501), "AXWindows").error, ax::cannotComplete);
    // Other applications still answer.
    EXPECT_EQ(client->axCopyAttribute(desk->axApplication(502), "AXWindows").error, ax::success);
    // After reviving, 501 answers again.
    EXPECT_EQ(ctl({"revive", "501"}), 0);
    EXPECT_EQ(client->axCopyAttribute(desk->axApplication(501), "AXWindows").error, ax::success);
}

TEST_F(DeskClientTest, ProductCodeRunsUnchangedOnTheInstalledClient) {
    // Connects through platform::desk::connect under the name "Corvane"; the free functions below
    // are then expected to answer from the desk.
    auto client = platform::desk::connect(socketPath, {.pid = clientPid, .name = "Corvane"});
    // Sets a no-op lost handler and keeps the client in the fixture's clients.
    client->setOnLost([](const std::string&) {});
    clients.push_back(client);
    EXPECT_EQ(platform::workspace::currentApplication().localizedName, "Corvane");
    EXPECT_EQ(platform::ax::copyAttribute(platform::ax::application(501), "AXTitle").value, "Notes");
    const auto list = platform::cg::windowList(cg::listOnScreenOnly, cg::nullWindow);
    ASSERT_TRUE(list);
    // Three on-screen windows: 101, 102 and 201; 202 sits on the other Space.
    EXPECT_EQ(list->size(), 3u);
}

TEST_F(DeskClientTest, GlobalMonitorsSeeInputForOtherApplications) {
    auto client = connectClient();
    std::vector<corvane::Point> downs;
    client->wsAddGlobalMonitor(cg::maskBit(cg::leftMouseDown),
                               [&](const cg::Event& e) { downs.push_back(e.location); });
    // The down and up at 1000,700 form a click that raises the window under the point, 201, and
    // reach the client's global monitor.
    EXPECT_EQ(ctl({"mouse-down", "1000", "700"}), 0);
    EXPECT_EQ(ctl({"mouse-up", "1000", "700"}), 0);
    ASSERT_TRUE(pumpUntil([&] { return !downs.empty(); }));
    EXPECT_EQ(downs.front(), (Point{1000, 700}));
    EXPECT_EQ(desk->windowOrder().front(), 201u) << "the click raised the window under it";
}

TEST_F(DeskClientTest, ConnectFailsClearlyWithoutADesk) {
    // Opening a path with no socket throws SocketError instead of returning a client.
    EXPECT_THROW(platform::desk::DeskClient::open(folder + "/nobody.sock"), platform::desk::SocketError);
}

} // namespace
} // namespace corvane::test
