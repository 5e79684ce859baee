/*
 * Runs the dispatch API on the real scheduler, built with 2, using actual threads, real signals
 * and a child process. Main-queue work runs only inside runMainFor or drainMain. Each test waits
 * on semaphores or stops the main loop from a handler, and the 10 s bound only limits a hang.
 * TearDown drops the fixture's reference before uninstalling the scheduler.
 */
#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <vector>

using namespace std::chrono_literals;
using namespace platform::dispatch;

namespace {

// Generous bounds: these only stop a broken test from hanging; passing runs take a few milliseconds.
constexpr auto bound = 10s;

class RealSchedulerTest : public ::testing::Test {
protected:
    // Installed before each test so the free dispatch functions reach this scheduler.
    void SetUp() override { platform::installScheduler(real); }
    void TearDown() override {
        real.reset();
        platform::installScheduler(nullptr);
    }

    std::shared_ptr<platform::RealScheduler> real = std::make_shared<platform::RealScheduler>(2);
};

TEST_F(RealSchedulerTest, GlobalQueueWorkSignalsASemaphore) {
    Semaphore done;
    std::atomic<bool> offMain{false};
    async(globalQueue(QoS::utility), [&] {
        // Atomic because a worker writes it and the test thread reads it after the semaphore wait.
        offMain = !isMain();
        done.signal();
    });
    ASSERT_TRUE(done.wait(bound));
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(isMain());
}

TEST_F(RealSchedulerTest, SerialQueueRunsInOrderOneAtATime) {
    auto queue = serialQueue("corvane.test", QoS::userInteractive);
    std::vector<int> order; // touched only by the serial queue until `done`
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    Semaphore done;
    constexpr int jobs = 200;
    for (int i = 0; i < jobs; ++i) {
        async(queue, [&, i] {
            // `inside` counts jobs running at once; a nonzero count on entry means two jobs
            // overlapped.
            if (inside.fetch_add(1) != 0) {
                overlapped = true;
            }
            order.push_back(i);
            inside.fetch_sub(1);
            // Only the last job signals, so the wait ends once all 200 have run on the serial
            // queue.
            if (i == jobs - 1) {
                done.signal();
            }
        });
    }
    ASSERT_TRUE(done.wait(bound));
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(jobs));
    // A sorted 0..199 shows the jobs ran in the order they were queued.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST_F(RealSchedulerTest, ConcurrentPerformReturnsAfterEveryIteration) {
    std::vector<int> slots(64, 0);
    // Each iteration writes only its own slot. The value i + 1 tells a written slot from the
    // initial 0.
    concurrentPerform(slots.size(), [&](std::size_t i) { slots[i] = static_cast<int>(i) + 1; });
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i], static_cast<int>(i) + 1);
    }
}

TEST_F(RealSchedulerTest, MainQueueWorkRunsOnTheMainRunLoop) {
    std::atomic<int> wakeups{0};
    // Counts each call telling the host loop that main work has arrived.
    real->setMainWakeup([&] { ++wakeups; });
    std::vector<bool> onMain;
    async(globalQueue(), [&] {
        async(mainQueue(), [&] {
            onMain.push_back(isMain());
            // Ends runMainFor early, after this item has run on the main thread.
            platform::scheduler().stopMain();
        });
    });
    real->runMainFor(bound);
    EXPECT_EQ(onMain, (std::vector<bool>{true}));
    const int before = wakeups.load();
    async(mainQueue(), [&] { onMain.push_back(isMain()); });
    EXPECT_GT(wakeups.load(), before) << "the host loop is told of new main-queue work";
    // Runs pending main-queue work outside runMainFor and returns how many items ran, here 1.
    EXPECT_EQ(real->drainMain(), 1u);
    EXPECT_EQ(onMain.size(), 2u);
}

TEST_F(RealSchedulerTest, TimerOnTheMainQueueRepeatsUntilCancelled) {
    int ticks = 0;
    auto timer = TimerSource::make(mainQueue());
    timer->setHandler([&] {
        if (++ticks == 3) {
            // The third tick cancels and stops the loop, so runMainFor returns with exactly three
            // ticks.
            timer->cancel();
            real->stopMain();
        }
    });
    timer->scheduleAfter(1ms, 1ms, 0ns);
    timer->resume();
    real->runMainFor(bound);
    EXPECT_EQ(ticks, 3);
}

TEST_F(RealSchedulerTest, ThreadRunLoopServesWorkInOrderUntilStopped) {
    Semaphore started;
    std::shared_ptr<RunLoop> loop;
    auto thread = Thread::start("Corvane 입력 단축키", QoS::userInteractive, [&] {
        loop = RunLoop::current();
        started.signal();
        loop->run();
    });
    started.wait();
    std::vector<int> order; // touched by the thread; read after performAndWait returned
    for (int i = 0; i < 5; ++i) {
        // Copies i so each job pushes its own index.
        loop->perform([&order, i] { order.push_back(i); });
    }
    std::string name;
    // Earlier performs run before this block, so `order` is complete once it returns.
    EXPECT_TRUE(loop->performAndWait([&] { name = Thread::currentName(); }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(name, "Corvane 입력 단축키");
    loop->stop();
    thread->join();
    EXPECT_FALSE(loop->performAndWait([] {})) << "the thread has ended";
}

TEST_F(RealSchedulerTest, ProcessExitSourceFiresWhenTheChildEnds) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child blocks reading the pipe until the parent closes the write end. It closes its own
    // write end first, or the read would never see end-of-file.
    if (child == 0) {
        char byte;
        ::close(gate[1]);
        [[maybe_unused]] auto n = ::read(gate[0], &byte, 1); // returns once the parent closes its end
        ::_exit(0);
    }
    ::close(gate[0]);
    bool ended = false;
    auto source = EventSource::processExit(child, mainQueue());
    source->setHandler([&] {
        ended = true;
        real->stopMain();
    });
    source->resume();
    // A 20 ms run while the write end is still open shows the source does not fire early.
    real->runMainFor(20ms);
    EXPECT_FALSE(ended) << "the child still runs";
    ::close(gate[1]);
    // With the write end closed the child exits, and the handler stops this run.
    real->runMainFor(bound);
    EXPECT_TRUE(ended);
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST_F(RealSchedulerTest, SignalSourceCatchesTheSignal) {
    int caught = 0;
    auto source = EventSource::signal(SIGUSR2, mainQueue());
    source->setHandler([&] {
        ++caught;
        real->stopMain();
    });
    source->resume();
    ASSERT_EQ(::raise(SIGUSR2), 0); // would end the process without the source
    real->runMainFor(bound);
    EXPECT_EQ(caught, 1);
}

TEST_F(RealSchedulerTest, ASignalHeldBeforeAnySourceExistsReachesTheFirstSourceMade) {
    // After the 20 ms run, the held signal still reaches the source made afterwards, exactly once.
    holdSignal(SIGUSR1);
    ASSERT_EQ(::raise(SIGUSR1), 0); // would end the process if it were not held
    real->runMainFor(20ms);
    int caught = 0;
    auto source = EventSource::signal(SIGUSR1, mainQueue());
    source->setHandler([&] {
        ++caught;
        real->stopMain();
    });
    source->resume();
    real->runMainFor(bound);
    EXPECT_EQ(caught, 1);
}

} // namespace

TEST_F(RealSchedulerTest, TheMainIdleHookRunsOnTheMainThreadOnceTheDrainedWorkIsDone) {
    std::vector<std::string> seen;
    // Records which thread the idle hook ran on.
    real->setMainIdleHook([&] { seen.push_back(isMain() ? "idle on main" : "idle elsewhere"); });
    async(mainQueue(), [&] { seen.push_back("first"); });
    async(mainQueue(), [&] { seen.push_back("second"); });

    // Two items run and are counted; the hook runs after both, on the main thread, and is not
    // counted.
    EXPECT_EQ(real->drainMain(), 2u);

    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "idle on main"}));
    real->setMainIdleHook(nullptr);
}
