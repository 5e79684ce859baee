#include "platform/appkit/Application.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/Scheduler.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using namespace platform;

// In production Qt's loop is the main queue: work queued from another thread runs on it.
TEST(MainLoop, QtsLoopServesTheMainQueueOfTheRealTimeScheduler) {
    appkit::ensureApplication();
    auto scheduler = std::make_shared<RealScheduler>();
    installScheduler(scheduler);
    appkit::bindMainQueue(*scheduler);
    std::atomic<bool> onMain{false};

    dispatch::async(dispatch::globalQueue(), [&] {
        dispatch::async(dispatch::mainQueue(), [&] {
            onMain = dispatch::isMain();
            QCoreApplication::quit();
        });
    });
    // Only a guard against a hang: the work above ends the loop long before.
    QTimer::singleShot(10000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    EXPECT_TRUE(onMain);
    scheduler->setMainWakeup(nullptr);
    installScheduler(nullptr);
}
