/*
 * Drives the dispatch layer through a virtual scheduler whose time moves only when the test calls
 * advance, runUntilIdle, runAll or sleeps inside work. The dispatch layer covers queues, delayed
 * work, work items, timers, event sources, run-loop threads, semaphores and clocks. The fixture
 * installs a new scheduler before each test and uninstalls it after, so the free functions in
 * platform::dispatch reach that one clock, which starts at zero. Tests queue work, move virtual
 * time, then compare the order recorded in `seen` and the virtual times each piece of work saw.
 * Threads run for real and are coordinated with the main side through semaphores and run-loop
 * calls.
 */
#include "platform/sim/VirtualScheduler.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace platform::dispatch;
using platform::sim::VirtualScheduler;

namespace {

// Nanoseconds per millisecond, the unit of uptimeNanos and clock->now(); for example, 25 * ms is
// 25,000,000.
constexpr std::uint64_t ms = 1'000'000;

class VirtualSchedulerTest : public ::testing::Test {
protected:
    // Every dispatch call in the test body routes to `clock`, and TearDown clears the installed
    // scheduler so the next test begins with a fresh one.
    void SetUp() override { platform::installScheduler(clock); }
    void TearDown() override { platform::installScheduler(nullptr); }

    std::shared_ptr<VirtualScheduler> clock = std::make_shared<VirtualScheduler>();
    // Names of work in the order it ran; tests compare the whole list.
    std::vector<std::string> seen;
};

TEST_F(VirtualSchedulerTest, DelayedWorkRunsInTimeOrderAtItsVirtualTime) {
    std::vector<std::uint64_t> times;
    // Returns a closure that copies the name and logs it with the virtual time at which the
    // closure actually ran.
    auto note = [&](std::string name) {
        return [&, name] {
            seen.push_back(name);
            times.push_back(uptimeNanos());
        };
    };
    asyncAfter(mainQueue(), 30ms, note("c"));
    asyncAfter(mainQueue(), 10ms, note("a"));
    asyncAfter(globalQueue(QoS::utility), 20ms, note("b"));
    asyncAfter(mainQueue(), 10ms, note("a2"));
    async(mainQueue(), note("now"));

    // Only work already due runs here, so time stays at 0 and only the undelayed item runs.
    clock->runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"now"}));
    EXPECT_EQ(clock->now(), 0u);

    // Advancing runs every entry due by 25 ms in deadline order across queues. The two 10 ms items
    // keep their queuing order, and each sees the clock at its own deadline rather than at 25 ms.
    clock->advance(25ms);
    EXPECT_EQ(seen, (std::vector<std::string>{"now", "a", "a2", "b"}));
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 10 * ms, 10 * ms, 20 * ms}));
    EXPECT_EQ(clock->now(), 25 * ms);

    clock->advance(5ms);
    EXPECT_EQ(seen.back(), "c");
    EXPECT_EQ(times.back(), 30 * ms);
}

TEST_F(VirtualSchedulerTest, WorkQueuedByWorkRunsInTheSameAdvance) {
    async(mainQueue(), [&] {
        seen.push_back("first");
        asyncAfter(mainQueue(), 5ms, [&] {
            seen.push_back("later");
            async(mainQueue(), [&] { seen.push_back("chained"); });
        });
    });
    // A single 5 ms advance covers the immediate item, the 5 ms item it queued and the undelayed
    // item that one queued. Work added during an advance runs if its time falls inside the
    // advance.
    clock->advance(5ms);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "later", "chained"}));
}

TEST_F(VirtualSchedulerTest, CancelledWorkItemDoesNotRunAndLeavesNoPendingEntry) {
    auto kept = WorkItem::make([&] { seen.push_back("kept"); });
    auto dropped = WorkItem::make([&] { seen.push_back("dropped"); });
    asyncAfter(mainQueue(), 20ms, kept);
    asyncAfter(mainQueue(), 10ms, dropped);
    auto queued = WorkItem::make([&] { seen.push_back("queued"); });
    async(mainQueue(), queued);
    // Cancelling before anything runs removes both entries, leaving only kept pending.
    dropped->cancel();
    queued->cancel();
    EXPECT_EQ(clock->pendingEntries(), 1u);
    // Succeeds because the schedule empties within the 1 s limit; time stops at the last deadline,
    // 20 ms, not at the limit.
    EXPECT_TRUE(clock->runAll(1s));
    EXPECT_EQ(seen, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(clock->now(), 20 * ms);
}

TEST_F(VirtualSchedulerTest, IsMainOnlyInMainWork) {
    std::vector<bool> main;
    async(mainQueue(), [&] { main.push_back(isMain()); });
    async(globalQueue(), [&] { main.push_back(isMain()); });
    async(serialQueue("corvane.drag", QoS::userInteractive), [&] { main.push_back(isMain()); });
    // The test body itself counts as the main thread.
    EXPECT_TRUE(isMain());
    clock->runUntilIdle();
    // Only main-queue work sees isMain as true; global and serial queues do not, even at
    // userInteractive QoS.
    EXPECT_EQ(main, (std::vector<bool>{true, false, false}));
}

TEST_F(VirtualSchedulerTest, ConcurrentPerformRunsEveryIterationBeforeReturning) {
    std::vector<std::size_t> order;
    async(globalQueue(QoS::userInteractive), [&] {
        // Iterations run in index order here and the call returns only after all four, so the size
        // read next is 4.
        concurrentPerform(4, [&](std::size_t i) { order.push_back(i); });
        seen.push_back("after " + std::to_string(order.size()));
    });
    clock->runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(seen, (std::vector<std::string>{"after 4"}));
}

TEST_F(VirtualSchedulerTest, SleepMovesTimeAndAppliesEffectsWithoutRunningMainWork) {
    std::vector<std::uint64_t> effectTimes;
    // Effects fire at a virtual time without going through a queue. The 50 ms one is still pending
    // when the main work ends.
    clock->afterEffect(5ms, [&] { effectTimes.push_back(clock->now()); });
    clock->afterEffect(50ms, [&] { effectTimes.push_back(clock->now()); });
    async(mainQueue(), [&] {
        // A main-thread poll: sleeps in 1 ms steps until the effect landed.
        int polls = 0;
        while (effectTimes.empty() && polls < 200) {
            // Each sleep moves time by 1 ms and applies due effects but runs no other main-queue
            // work, so the 2 ms timer waits. The fifth sleep reaches 5 ms and lands the first
            // effect.
            sleep(1ms);
            ++polls;
        }
        seen.push_back("polled " + std::to_string(polls));
    });
    asyncAfter(mainQueue(), 2ms, [&] { seen.push_back("timer at " + std::to_string(clock->now() / ms)); });

    clock->runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"polled 5", "timer at 5"}));
    EXPECT_EQ(effectTimes, (std::vector<std::uint64_t>{5 * ms}));
    // Time stops where the sleeps left it; runUntilIdle does not move on to the 50 ms effect.
    EXPECT_EQ(clock->now(), 5 * ms);

    std::vector<std::uint64_t> moved;
    // The hook receives each new time: once when the pending effect lands at 50 ms, then at the
    // end of the advance, 5 + 100 = 105 ms.
    clock->setTimeMovedHook([&](std::uint64_t now) { moved.push_back(now); });
    clock->advance(100ms);
    EXPECT_EQ(effectTimes, (std::vector<std::uint64_t>{5 * ms, 50 * ms}));
    EXPECT_EQ(moved, (std::vector<std::uint64_t>{50 * ms, 105 * ms}));
}

TEST_F(VirtualSchedulerTest, RepeatingTimerFiresOnScheduleAndIsRescheduledInPlace) {
    std::vector<std::uint64_t> ticks;
    auto timer = TimerSource::make(mainQueue());
    timer->setHandler([&] {
        ticks.push_back(uptimeNanos() / ms);
        if (ticks.size() == 3) {
            // Rescheduling from inside the handler replaces the 3 ms schedule with 30 ms periods
            // counted from this tick.
            timer->scheduleAfter(30ms, 30ms);
        }
    });
    // First deadline at 3 ms, repeating every 3 ms; nothing fires until resume.
    timer->scheduleAfter(3ms, 3ms, 0ns);
    clock->advance(20ms);
    EXPECT_TRUE(ticks.empty()) << "a timer is made suspended";
    timer->resume();
    // The tick after the late one at 20 lands on the original 3 ms grid (3, 6, …, 21), not at 20 +
    // 3.
    clock->advance(70ms);
    // Resumed at 20 ms with a deadline of 3 ms: fires at once, then keeps the 3 ms phase; the third tick
    // moves it to 30 ms periods from then.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{20, 21, 24, 54, 84}));
    timer->cancel();
    clock->advance(100ms);
    EXPECT_EQ(ticks.size(), 5u);
    // Cancel also removes the timer's pending entry.
    EXPECT_EQ(clock->pendingEntries(), 0u);
}

TEST_F(VirtualSchedulerTest, TimerTicksMergeWhileTheMainThreadIsBusy) {
    int ticks = 0;
    auto timer = TimerSource::make(mainQueue());
    timer->setHandler([&] { ++ticks; });
    timer->scheduleAfter(3ms, 3ms);
    timer->resume();
    // One 200 ms sleep keeps the main thread busy through about 66 timer periods.
    async(mainQueue(), [] { sleep(200ms); });
    clock->runUntilIdle();
    EXPECT_EQ(ticks, 1) << "missed periods give one late tick";
    clock->advance(3ms);
    EXPECT_EQ(ticks, 2);
}

TEST_F(VirtualSchedulerTest, RunAllStopsAtTheLimit) {
    auto timer = TimerSource::make(mainQueue());
    int ticks = 0;
    timer->setHandler([&] { ++ticks; });
    timer->scheduleAfter(10ms, 10ms);
    timer->resume();
    // Ticks due at 10, 20 and 30 ms run. The next, at 40, is past the 35 ms limit, so runAll
    // reports false and time stays at 30 ms.
    EXPECT_FALSE(clock->runAll(35ms));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(clock->now(), 30 * ms);
}

TEST_F(VirtualSchedulerTest, SignalAndProcessExitSourcesFireOnTheirQueue) {
    auto term = EventSource::signal(SIGTERM, mainQueue());
    term->setHandler([&] { seen.push_back(isMain() ? "term on main" : "term elsewhere"); });
    // A signal raised while the source is still suspended is kept, and resuming delivers it.
    clock->raiseSignal(SIGTERM);
    clock->runUntilIdle();
    EXPECT_TRUE(seen.empty()) << "held until resumed";
    term->resume();
    clock->runUntilIdle();
    auto exit = EventSource::processExit(501, mainQueue());
    exit->setHandler([&] { seen.push_back("501 ended"); });
    exit->resume();
    // The exit of a different process does not fire the source for 501.
    clock->processExited(502);
    clock->runUntilIdle();
    clock->processExited(501);
    clock->runUntilIdle();
    // A source made after its process already exited still fires once resumed.
    auto late = EventSource::processExit(501, mainQueue());
    late->setHandler([&] { seen.push_back("already gone"); });
    late->resume();
    clock->runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"term on main", "501 ended", "already gone"}));

    term->cancel();
    // After cancel the signal reaches no handler, so `seen` stays at three entries.
    clock->raiseSignal(SIGTERM);
    clock->runUntilIdle();
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(VirtualSchedulerTest, RunLoopOnAThreadPerformsInOrder) {
    Semaphore started;
    std::shared_ptr<RunLoop> loop;
    std::vector<std::string> onThread; // touched only on the thread, read after it ended
    // The non-ASCII name checks that Thread::currentName returns it unchanged.
    auto thread = Thread::start("Corvane 입력 끌기", QoS::userInteractive, [&] {
        loop = RunLoop::current();
        onThread.push_back(Thread::currentName());
        // Signalled only after `loop` is set, so the main side may use `loop` once its wait
        // returns.
        started.signal();
        loop->run();
    });
    started.wait();
    auto source = RunLoopSource::make();
    source->addTo(loop);
    for (int i = 0; i < 3; ++i) {
        // deliver reports true while the loop's thread is still alive to serve it.
        EXPECT_TRUE(source->deliver([&, i] { onThread.push_back("event " + std::to_string(i)); }, true));
    }
    // Work the thread hands to the main queue runs when the harness runs the main queue.
    loop->perform([&] { async(mainQueue(), [&] { seen.push_back("from thread"); }); });
    clock->runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"from thread"}));
    // Stopping makes run() return, which ends the thread body so join can finish.
    loop->stop();
    thread->join();
    EXPECT_FALSE(source->deliver([] {}, true)) << "the thread has ended";
    EXPECT_EQ(onThread, (std::vector<std::string>{"Corvane 입력 끌기", "event 0", "event 1", "event 2"}));
}

TEST_F(VirtualSchedulerTest, RunLoopStoppedBeforeItRunsReturnsAtOnce) {
    // The body is held before run(), so the stop surely comes first: a lost stop would leave join() waiting.
    Semaphore go;
    std::vector<std::string> onThread; // touched only on the thread, read after it ended
    auto thread = Thread::start("stopped early", QoS::userInteractive, [&] {
        auto loop = RunLoop::current();
        go.wait();
        loop->run();
        onThread.push_back("first run returned");
        // This second run serves the performAndWait below until the second stop.
        loop->run();
    });
    // The loop is taken from the thread handle rather than from the body, so stop goes out while
    // the body is held at go.wait().
    auto loop = thread->runLoop();
    loop->stop();
    go.signal();
    // The early stop ends one run() only: the next one serves work again.
    EXPECT_TRUE(loop->performAndWait([&] { onThread.push_back("served"); }));
    loop->stop();
    thread->join();
    EXPECT_EQ(onThread, (std::vector<std::string>{"first run returned", "served"}));
}

TEST_F(VirtualSchedulerTest, ThreadWaitingForTheMainThreadDoesNotHoldTheHarnessBack) {
    Semaphore started;
    std::shared_ptr<RunLoop> loop;
    auto thread = Thread::start("waiter", QoS::userInteractive, [&] {
        loop = RunLoop::current();
        started.signal();
        loop->run();
    });
    started.wait();
    std::vector<std::string> order; // written by one side at a time: the harness keeps them apart
    Semaphore answer;
    loop->perform([&] {
        order.push_back("thread asks");
        // The thread blocks until main work answers; the harness runs that block on the main side,
        // where isMain is true.
        RunLoop::main()->performAndWait([&] { order.push_back(isMain() ? "main answers" : "not main"); });
        order.push_back("thread got it");
        async(mainQueue(), [&] { answer.signal(); });
        // The thread queued the signalling work itself, so it sleeps until the harness runs that
        // main-queue item.
        answer.wait();
        order.push_back("thread woke");
    });
    // Returns only after the thread's whole sequence, both waits included, has finished.
    clock->runUntilIdle();
    EXPECT_EQ(order,
              (std::vector<std::string>{"thread asks", "main answers", "thread got it", "thread woke"}));
    loop->stop();
    thread->join();
}

TEST_F(VirtualSchedulerTest, RunLoopTimerOnAThreadFiresWhenTimeAdvances) {
    Semaphore started;
    std::shared_ptr<RunLoop> loop;
    std::vector<std::uint64_t> ticks;
    auto thread = Thread::start("timer thread", QoS::standard, [&] {
        loop = RunLoop::current();
        started.signal();
        loop->run();
    });
    started.wait();
    // A timer aimed at a thread's run loop fires there as virtual time passes: at 25 and 50 ms
    // within 60 ms.
    auto timer = TimerSource::make(loop);
    timer->setHandler([&] { ticks.push_back(uptimeNanos() / ms); });
    timer->scheduleAfter(25ms, 25ms);
    timer->resume();
    clock->advance(60ms);
    timer->cancel();
    loop->stop();
    thread->join();
    // `ticks` is read only after join, once the thread can no longer write it.
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{25, 50}));
}

TEST_F(VirtualSchedulerTest, TimedSemaphoreWaitUsesVirtualTime) {
    Semaphore never;
    const auto before = clock->now();
    // A wait that is never signalled moves virtual time by its full 2 s timeout and reports false.
    EXPECT_FALSE(never.wait(2s));
    EXPECT_EQ(clock->now() - before, 2000 * ms);
    Semaphore given(1);
    // A count of 1 lets the wait succeed at once without moving time.
    EXPECT_TRUE(given.wait(1s));
    EXPECT_EQ(clock->now() - before, 2000 * ms);
}

TEST_F(VirtualSchedulerTest, WallClockMovesWithUptime) {
    const auto start = wallNow();
    // Wall time starts at the scheduler's fixed default and moves with uptime.
    EXPECT_EQ(start, VirtualScheduler::defaultWallStart());
    clock->advance(1500ms);
    EXPECT_EQ(wallNow() - start, std::chrono::milliseconds(1500));
    const auto set = std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000'000));
    // Sets a new base for wall time, and later advances add to it: 1,000,000,000 s plus 2 s.
    clock->setWallClock(set);
    clock->advance(2s);
    EXPECT_EQ(wallNow(), set + std::chrono::seconds(2));
}

TEST_F(VirtualSchedulerTest, TimersAndItemsOfAReplacedSchedulerCancelNothingOfTheNewOne) {
    auto timer = TimerSource::make(mainQueue());
    timer->setHandler([&] { seen.push_back("old timer"); });
    timer->scheduleAfter(10ms);
    timer->resume();
    auto item = WorkItem::make([&] { seen.push_back("old item"); });
    asyncAfter(mainQueue(), 10ms, item);

    auto next = std::make_shared<VirtualScheduler>();
    // The timer and item now belong to a scheduler that is gone. Cancelling them must not touch
    // the new scheduler's 10 ms entry.
    platform::installScheduler(next);
    clock.reset(); // the old scheduler and its pending entries are gone
    asyncAfter(mainQueue(), 10ms, [&] { seen.push_back("new"); });
    timer->cancel();
    item->cancel();
    timer.reset();
    // Neither old entry runs under the new clock; only the work queued after the swap does.
    next->advance(20ms);
    EXPECT_EQ(seen, (std::vector<std::string>{"new"}));
}

} // namespace

TEST_F(VirtualSchedulerTest, TheMainIdleHookRunsWhenTheMainQueueRunsDryAndMayQueueOneMoreRound) {
    int idles = 0;
    // The hook runs each time the main queue drains during runUntilIdle. Work it queues makes one
    // more round, after which it runs again and queues nothing, so it is called twice.
    clock->setMainIdleHook([&] {
        ++idles;
        // The first idle turn asks for one more piece of work, as a display pass asks for another.
        if (idles == 1) {
            async(mainQueue(), [&] { seen.push_back("again"); });
        }
    });
    async(mainQueue(), [&] { seen.push_back("work"); });

    clock->runUntilIdle();

    EXPECT_EQ(seen, (std::vector<std::string>{"work", "again"}));
    EXPECT_EQ(idles, 2);
    // Once cleared, an idle main queue calls no hook.
    clock->setMainIdleHook(nullptr);
    clock->runUntilIdle();
    EXPECT_EQ(idles, 2);
}
