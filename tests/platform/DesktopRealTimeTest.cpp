// The simulated desktop on real time, as the desk process runs it: a frame write still lands after its
// latency and its notification arrives on the main run loop. The waits are bounded and the outcome does not
// depend on how long they take.
#include "platform/Backend.h"
#include "platform/ax/Observer.h"
#include "platform/cg/WindowList.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/sim/Desktop.h"

#include <gtest/gtest.h>

using corvane::Point;
using corvane::Rect;
using namespace platform;
using namespace std::chrono_literals;

TEST(DesktopRealTimeTest, FrameWriteLandsAndNotifiesOnTheMainRunLoop) {
    auto real = std::make_shared<RealScheduler>();
    installScheduler(real);
    auto desk = sim::Desktop::realTime({});
    desk->addDisplay({.frame = {0, 0, 1440, 900}});
    desk->addApp({.pid = 501, .name = "Notes"});
    const auto w = desk->addWindow(501, {.frame = {100, 100, 800, 600}});
    desk->setWriteLatency(501, 2ms);

    std::vector<std::string> seen;
    auto observer = ax::createObserver(501, [&](const ax::ElementRef&, const std::string& name) {
        EXPECT_TRUE(dispatch::isMain());
        seen.push_back(name);
        real->stopMain();
    });
    ASSERT_TRUE(observer.observer);
    observer.observer->addNotification(ax::application(501), "AXWindowMoved");
    observer.observer->addToMainRunLoop();

    ASSERT_EQ(ax::setAttribute(desk->windowElement(w), "AXPosition", Point{300, 200}), ax::success);
    real->runMainFor(10s); // returns as soon as the notification stopped it
    EXPECT_EQ(seen, (std::vector<std::string>{"AXWindowMoved"}));
    EXPECT_EQ(desk->window(w).frame, (Rect{300, 200, 800, 600}));

    observer.observer.reset();
    install({});
}
