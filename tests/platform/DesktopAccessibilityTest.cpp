// The simulated desktop's accessibility interface on virtual time: write latency and notifications, hung
// and slow applications, malformed answers and the trust flag.
#include "platform/ax/Accessibility.h"
#include "platform/ax/Observer.h"
#include "platform/cg/WindowList.h"
#include "platform/dispatch/Dispatch.h"
#include "support/DesktopFixture.h"

#include <gtest/gtest.h>

using corvane::Point;
using corvane::Rect;
using corvane::Size;
using namespace platform;
using namespace std::chrono_literals;

namespace {

constexpr Pid notesPid = 501;

class DesktopAccessibilityTest : public corvane::test::DesktopFixture {
protected:
    // Every test starts with one Notes window at 100, 100, 800 by 600, titled Groceries.
    void SetUp() override {
        DesktopFixture::SetUp();
        desk->addApp({.pid = notesPid, .bundleID = "com.example.notes", .name = "Notes"});
        window = desk->addWindow(notesPid, {.frame = {100, 100, 800, 600}, .title = "Groceries"});
    }

    // Observes the application's notifications; each delivery is noted as "name number".
    void observe(const std::vector<std::string>& names) {
        // The callback records each delivery and checks that it runs on the main thread.
        auto made = ax::createObserver(notesPid, [this](const ax::ElementRef& e, const std::string& name) {
            EXPECT_TRUE(dispatch::isMain());
            // The number comes from the delivered element; a destroyed window's element yields 0,
            // as the lifecycle tests expect.
            seen.push_back(name + " " + std::to_string(ax::windowNumber(e).second));
        });
        ASSERT_EQ(made.error, ax::success);
        observer = made.observer;
        for (const auto& name : names) {
            EXPECT_EQ(observer->addNotification(ax::application(notesPid), name), ax::success);
        }
        // Deliveries wait on the main run loop and are recorded only when the desktop runs main
        // work, e.g. through advance or runUntilIdle.
        observer->addToMainRunLoop();
    }

    // The window's bounds as the window server lists them.
    Rect listed() {
        // Reads the bounds from the window server's description, not from the application, so
        // write latency shows here.
        auto described = cg::describeWindows({window});
        return *cf::rectFromDictionary(*(*described)[0].find(cg::windowBoundsKey));
    }

    // The entry expected in seen for this test's window, e.g. "AXWindowMoved 7" when the window
    // number is 7.
    std::string note(const std::string& name) { return name + " " + std::to_string(window); }

    cg::WindowNumber window = 0;
    std::shared_ptr<ax::Observer> observer;
    std::vector<std::string> seen;
};

TEST_F(DesktopAccessibilityTest, FrameWriteShowsInTheWindowServerAfterTheLatency) {
    // Writes from Notes reach the window server 5 ms after the call.
    desk->setWriteLatency(notesPid, 5ms);
    observe({"AXWindowMoved", "AXWindowResized"});
    const auto element = desk->windowElement(window);

    ASSERT_EQ(ax::setAttribute(element, "AXPosition", Point{200, 150}), ax::success);
    EXPECT_EQ(ax::copyAttribute(element, "AXPosition").value.asPoint(), (Point{200, 150}))
        << "the application reports the new position at once";
    // The window server still lists the old frame right after the write.
    EXPECT_EQ(listed(), (Rect{100, 100, 800, 600}));

    desk->advance(4ms);
    EXPECT_EQ(listed(), (Rect{100, 100, 800, 600}));
    EXPECT_TRUE(seen.empty());

    // At exactly 5 ms the frame lands and the move notification is delivered; only the position
    // changed, so no resize notice follows.
    desk->advance(1ms);
    EXPECT_EQ(listed(), (Rect{200, 150, 800, 600}));
    EXPECT_EQ(seen, (std::vector<std::string>{note("AXWindowMoved")}));
}

TEST_F(DesktopAccessibilityTest, SleepingLandsWritesWithoutRunningMainWork) {
    desk->setWriteLatency(notesPid, 5ms);
    observe({"AXWindowResized"});
    ASSERT_EQ(ax::setAttribute(desk->windowElement(window), "AXSize", Size{400, 300}), ax::success);

    // A main thread polling the window server with short sleeps sees the frame land...
    int polls = 0;
    // Each 1 ms sleep advances virtual time; the cap of 100 polls ends the loop if the write never
    // lands.
    while (listed().size != Size{400, 300} && polls < 100) {
        dispatch::sleep(1ms);
        ++polls;
    }
    // Five polls of 1 ms match the 5 ms latency.
    EXPECT_EQ(polls, 5);
    // ...while the notification waits for the main queue.
    EXPECT_TRUE(seen.empty());
    desk->runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{note("AXWindowResized")}));
}

TEST_F(DesktopAccessibilityTest, TheApplicationsOwnMovesNotifyToo) {
    observe({"AXWindowMoved", "AXWindowResized"});
    // A change made by the application itself, x 100 to 120 and width 800 to 700, so both
    // notifications fire, the move first.
    desk->setFrameByApp(window, {120, 100, 700, 600});
    desk->runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{note("AXWindowMoved"), note("AXWindowResized")}));
    EXPECT_EQ(listed(), (Rect{120, 100, 700, 600}));
}

TEST_F(DesktopAccessibilityTest, RemovedOrUnscheduledObserverGetsNothing) {
    observe({"AXWindowMoved"});
    // Off the run loop, deliveries are not recorded.
    observer->removeFromMainRunLoop();
    desk->setFrameByApp(window, {0, 30, 800, 600});
    desk->runUntilIdle();
    EXPECT_TRUE(seen.empty());

    // Back on the run loop, but the observer is dropped below while the delivery is still queued.
    observer->addToMainRunLoop();
    desk->setFrameByApp(window, {10, 30, 800, 600});
    observer.reset(); // dropped before the main queue runs
    desk->runUntilIdle();
    EXPECT_TRUE(seen.empty());
}

TEST_F(DesktopAccessibilityTest, PerWindowNotificationsAndWindowLifecycle) {
    observe({"AXWindowCreated", "AXWindowMiniaturized", "AXWindowDeminiaturized"});
    // Window-level registrations; registering the same name twice on one element is refused.
    EXPECT_EQ(observer->addNotification(desk->windowElement(window), "AXTitleChanged"), ax::success);
    EXPECT_EQ(observer->addNotification(desk->windowElement(window), "AXUIElementDestroyed"), ax::success);
    EXPECT_EQ(observer->addNotification(desk->windowElement(window), "AXTitleChanged"),
              ax::notificationAlreadyRegistered);

    desk->setTitle(window, "Shopping");
    EXPECT_EQ(ax::setAttribute(desk->windowElement(window), "AXMinimized", true), ax::success);
    EXPECT_EQ(ax::setAttribute(desk->windowElement(window), "AXMinimized", false), ax::success);
    // A second window triggers the application-level creation notice.
    const auto second = desk->addWindow(notesPid, {});
    desk->runUntilIdle();
    // Destroying the first window is delivered last, after the earlier work has run.
    desk->destroyWindow(window);
    desk->runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{note("AXTitleChanged"), note("AXWindowMiniaturized"),
                                              note("AXWindowDeminiaturized"),
                                              "AXWindowCreated " + std::to_string(second),
                                              // The number of a destroyed window can no longer be asked.
                                              "AXUIElementDestroyed 0"}));
}

TEST_F(DesktopAccessibilityTest, LateTitleSubroleAndSize) {
    observe({"AXWindowResized"});
    EXPECT_EQ(observer->addNotification(ax::application(notesPid), "AXTitleChanged"), ax::success);
    // The window starts with an empty title, subrole AXUnknown and a 100 by 100 size; the late
    // values take over 120 ms after creation.
    const auto late = desk->addWindow(
        notesPid,
        {.frame = {0, 30, 100, 100},
         .subrole = "AXUnknown",
         .late = platform::sim::LateAttributes{
             .after = 120ms, .title = "Report", .subrole = "AXStandardWindow", .size = Size{640, 480}}});
    const auto element = desk->windowElement(late);
    EXPECT_EQ(ax::copyAttribute(element, "AXTitle").value.asString(), "");
    EXPECT_EQ(ax::copyAttribute(element, "AXSubrole").value.asString(), "AXUnknown");
    desk->advance(120ms);
    EXPECT_EQ(ax::copyAttribute(element, "AXTitle").value.asString(), "Report");
    EXPECT_EQ(ax::copyAttribute(element, "AXSubrole").value.asString(), "AXStandardWindow");
    EXPECT_EQ(ax::copyAttribute(element, "AXSize").value.asSize(), (Size{640, 480}));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(DesktopAccessibilityTest, HungApplicationFailsAfterTheMessagingTimeoutAndRecovers) {
    // Messaging timeout for every element that has none of its own: 1 s.
    ASSERT_EQ(ax::setMessagingTimeout(ax::systemWide(), 1.0f), ax::success);
    desk->hang(notesPid);
    const auto app = ax::application(notesPid);

    // On virtual time each refused call costs exactly the timeout, 1 000 000 000 ns.
    std::uint64_t start = dispatch::uptimeNanos();
    EXPECT_EQ(ax::copyAttribute(app, "AXRole").error, ax::cannotComplete);
    EXPECT_EQ(dispatch::uptimeNanos() - start, 1'000'000'000u);

    start = dispatch::uptimeNanos();
    EXPECT_EQ(ax::setAttribute(desk->windowElement(window), "AXPosition", Point{0, 0}), ax::cannotComplete);
    EXPECT_EQ(dispatch::uptimeNanos() - start, 1'000'000'000u);
    EXPECT_EQ(desk->window(window).frame, (Rect{100, 100, 800, 600})) << "nothing was written";

    // A timeout of the application's own wins over the system-wide one.
    ASSERT_EQ(ax::setMessagingTimeout(app, 0.25f), ax::success);
    start = dispatch::uptimeNanos();
    EXPECT_EQ(ax::performAction(desk->windowElement(window), "AXRaise"), ax::cannotComplete);
    // 0.25 s is 250 000 000 ns.
    EXPECT_EQ(dispatch::uptimeNanos() - start, 250'000'000u);

    // After recovery, calls answer again without advancing virtual time.
    desk->recover(notesPid);
    start = dispatch::uptimeNanos();
    EXPECT_EQ(ax::copyAttribute(app, "AXRole").value.asString(), "AXApplication");
    EXPECT_EQ(dispatch::uptimeNanos(), start) << "an answering application takes no time";
}

TEST_F(DesktopAccessibilityTest, SlowApplicationAnswersLateOrNotAtAll) {
    ASSERT_EQ(ax::setMessagingTimeout(ax::systemWide(), 1.0f), ax::success);
    const auto app = ax::application(notesPid);
    // An answer 300 ms late still fits within the 1 s timeout, so the call succeeds after 300 ms.
    desk->answerSlowly(notesPid, 300ms);
    std::uint64_t start = dispatch::uptimeNanos();
    EXPECT_TRUE(ax::copyAttribute(app, "AXWindows").ok());
    EXPECT_EQ(dispatch::uptimeNanos() - start, 300'000'000u);

    // At 3 s the answer would come after the timeout, so the call fails at exactly 1 s.
    desk->answerSlowly(notesPid, 3s);
    start = dispatch::uptimeNanos();
    EXPECT_EQ(ax::copyAttribute(app, "AXWindows").error, ax::cannotComplete);
    EXPECT_EQ(dispatch::uptimeNanos() - start, 1'000'000'000u);
}

TEST_F(DesktopAccessibilityTest, QuitApplicationAnswersNothing) {
    // Registers no application-level names; only the window's destruction is observed.
    observe({});
    EXPECT_EQ(observer->addNotification(desk->windowElement(window), "AXUIElementDestroyed"), ax::success);
    desk->quit(notesPid);
    desk->runUntilIdle();
    // Quitting destroys the window, so its registered notice still arrives.
    EXPECT_EQ(seen, (std::vector<std::string>{"AXUIElementDestroyed 0"}));
    EXPECT_EQ(ax::copyAttribute(ax::application(notesPid), "AXRole").error, ax::cannotComplete);
    // No observer can be created for a pid that no longer runs.
    EXPECT_EQ(ax::createObserver(notesPid, [](const ax::ElementRef&, const std::string&) {}).error,
              ax::illegalArgument);
}

TEST_F(DesktopAccessibilityTest, MalformedAnswers) {
    const auto element = desk->windowElement(window);

    // A successful answer of the wrong type: the call succeeds but the value is not a point.
    desk->overrideAttribute(element, "AXPosition", ax::Result{ax::success, "not a point"});
    auto position = ax::copyAttribute(element, "AXPosition");
    EXPECT_TRUE(position.ok());
    EXPECT_FALSE(position.value.asPoint());
    desk->overrideAttribute(element, "AXPosition", ax::Result{ax::failure, {}});
    EXPECT_EQ(ax::copyAttribute(element, "AXPosition").error, ax::failure);
    // nullopt removes the override, and the real position answers again.
    desk->overrideAttribute(element, "AXPosition", std::nullopt);
    EXPECT_EQ(ax::copyAttribute(element, "AXPosition").value.asPoint(), (Point{100, 100}));

    // Window number overrides: a successful 0, then a failure.
    desk->overrideWindowNumber(window, std::pair{ax::success, 0u});
    EXPECT_EQ(ax::windowNumber(element), (std::pair<ax::Error, std::uint32_t>{ax::success, 0}));
    desk->overrideWindowNumber(window, std::pair{ax::failure, 0u});
    EXPECT_EQ(ax::windowNumber(element).first, ax::failure);

    // Edits the listed entry: the bounds key is removed and the layer becomes a string, so readers
    // must cope with missing and mistyped fields.
    desk->setListEntryEditor(window, [](cf::Dictionary& entry) {
        entry.erase(std::string(cg::windowBoundsKey));
        entry[std::string(cg::windowLayerKey)] = "zero";
    });
    auto list = cg::windowList(cg::listOnScreenOnly, 0);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].find(cg::windowBoundsKey), nullptr);
    EXPECT_FALSE((*list)[0].find(cg::windowLayerKey)->asInt());

    // A failing window list makes both queries return empty.
    desk->setWindowListFails(true);
    EXPECT_FALSE(cg::windowList(cg::listOnScreenOnly, 0));
    EXPECT_FALSE(cg::describeWindows({window}));
}

TEST_F(DesktopAccessibilityTest, WithoutTrustEveryCallIsRefused) {
    desk->setTrusted(false);
    EXPECT_FALSE(ax::isProcessTrusted());
    // A plain trust check does not prompt; only the prompting call is counted.
    EXPECT_EQ(desk->trustPrompts(), 0);
    EXPECT_FALSE(ax::isProcessTrustedWithPrompt(true));
    EXPECT_EQ(desk->trustPrompts(), 1);
    // Without trust, application, system-wide, window-number and observer calls all fail with
    // apiDisabled.
    EXPECT_EQ(ax::copyAttribute(ax::application(notesPid), "AXWindows").error, ax::apiDisabled);
    EXPECT_EQ(ax::copyAttribute(ax::systemWide(), "AXFocusedApplication").error, ax::apiDisabled);
    EXPECT_EQ(ax::windowNumber(desk->windowElement(window)).first, ax::apiDisabled);
    EXPECT_EQ(ax::createObserver(notesPid, [](const ax::ElementRef&, const std::string&) {}).error,
              ax::apiDisabled);

    desk->setTrusted(true);
    EXPECT_TRUE(ax::isProcessTrustedWithPrompt(true));
    // Once trusted, the prompting call is not counted as a prompt.
    EXPECT_EQ(desk->trustPrompts(), 1);
}

TEST_F(DesktopAccessibilityTest, RaiseMainFrontmostAndEnhancedInterface) {
    const auto other = desk->addWindow(notesPid, {});
    const auto app = ax::application(notesPid);
    // The most recently added window is the focused one.
    EXPECT_EQ(ax::windowNumber(*ax::copyAttribute(app, "AXFocusedWindow").value.asElement()).second, other);

    EXPECT_EQ(ax::setAttribute(desk->windowElement(window), "AXMain", true), ax::success);
    EXPECT_EQ(ax::copyAttribute(desk->windowElement(window), "AXMain").value.asBool(), true);
    desk->addApp({.pid = 600, .name = "Other"});
    desk->addWindow(600, {});
    // Another application's window was added since, so raising must put Notes' window in front of
    // it.
    EXPECT_EQ(ax::performAction(desk->windowElement(window), "AXRaise"), ax::success);
    EXPECT_EQ(desk->windowOrder().front(), window);

    EXPECT_EQ(ax::setAttribute(app, "AXFrontmost", true), ax::success);
    // Setting Notes frontmost makes it the system-wide focused application.
    EXPECT_EQ(*ax::copyAttribute(ax::systemWide(), "AXFocusedApplication").value.asElement(), app);

    // The enhanced interface attribute is unsupported until the desktop enables it; a later write
    // turns it off.
    EXPECT_EQ(ax::copyAttribute(app, "AXEnhancedUserInterface").error, ax::attributeUnsupported);
    desk->setEnhancedUserInterface(notesPid, true);
    EXPECT_EQ(ax::copyAttribute(app, "AXEnhancedUserInterface").value.asBool(), true);
    EXPECT_EQ(ax::setAttribute(app, "AXEnhancedUserInterface", false), ax::success);
    EXPECT_EQ(desk->enhancedUserInterface(notesPid), false);
}

TEST_F(DesktopAccessibilityTest, ActivationCanBringASiblingToTheFront) {
    const auto sibling = desk->addWindow(notesPid, {});
    desk->addApp({.pid = 600, .name = "Other"});
    const auto cover = desk->addWindow(600, {});
    // Activating Notes will also raise sibling.
    desk->setRaiseOnActivate(notesPid, sibling);
    ASSERT_EQ(ax::setAttribute(desk->windowElement(window), "AXMain", true), ax::success);
    // Making window main reorders only Notes' windows; Other's cover stays in front.
    EXPECT_EQ(desk->windowOrder(), (std::vector<cg::WindowNumber>{cover, window, sibling}));

    ASSERT_EQ(ax::setAttribute(ax::application(notesPid), "AXFrontmost", true), ax::success);
    // Activation brings sibling to the front, ahead of window, and both ahead of cover.
    EXPECT_EQ(desk->windowOrder(), (std::vector<cg::WindowNumber>{sibling, window, cover}));
}

} // namespace
