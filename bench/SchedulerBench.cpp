/*
 * Times the dispatch layer under a virtual and a real scheduler, each installed process-wide with
 * installScheduler before its loop and removed with nullptr after it. Under VirtualScheduler,
 * timers and main-queue blocks run only when the benchmark calls advance or runUntilIdle, so no
 * wall-clock waiting is measured. Under RealScheduler the loops measure real hand-offs to the
 * global queue and to concurrentPerform.
 */
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/sim/VirtualScheduler.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace std::chrono_literals;
using namespace platform::dispatch;

namespace {

// The echo watch after a switch: a 3 ms main-queue timer for 400 ms of virtual time.
void BM_VirtualTimerFor400ms(benchmark::State& state) {
    // Installed before the timer exists, so mainQueue and the timer run on this clock's virtual
    // time.
    auto clock = std::make_shared<platform::sim::VirtualScheduler>();
    platform::installScheduler(clock);
    for (auto _ : state) {
        int ticks = 0;
        auto timer = TimerSource::make(mainQueue());
        timer->setHandler([&] { ++ticks; });
        timer->scheduleAfter(3ms, 3ms);
        timer->resume();
        // Virtual time jumps 400 ms in one call; at a 3 ms period that is about 133 firings,
        // counted in ticks.
        clock->advance(400ms);
        // Cancelled each pass so the handler, which holds a reference to this pass's ticks, does
        // not fire in a later pass.
        timer->cancel();
        benchmark::DoNotOptimize(ticks);
    }
    platform::installScheduler(nullptr);
}
BENCHMARK(BM_VirtualTimerFor400ms);

void BM_VirtualAsyncDrain(benchmark::State& state) {
    auto clock = std::make_shared<platform::sim::VirtualScheduler>();
    platform::installScheduler(clock);
    const auto jobs = state.range(0);
    for (auto _ : state) {
        std::int64_t ran = 0;
        for (std::int64_t i = 0; i < jobs; ++i) {
            async(mainQueue(), [&] { ++ran; });
        }
        // Drains the blocks queued above without any wall-clock wait.
        clock->runUntilIdle();
        benchmark::DoNotOptimize(ran);
    }
    // Items per second count each queued block, so the rate is iterations times jobs.
    state.SetItemsProcessed(state.iterations() * jobs);
    platform::installScheduler(nullptr);
}
BENCHMARK(BM_VirtualAsyncDrain)->Arg(1000);

void BM_RealGlobalRoundTrip(benchmark::State& state) {
    platform::installScheduler(std::make_shared<platform::RealScheduler>());
    for (auto _ : state) {
        Semaphore done;
        async(globalQueue(QoS::userInteractive), [&] { done.signal(); });
        // Waits until the block on the global queue signals, so each pass is one full hand-off and
        // back.
        done.wait();
    }
    platform::installScheduler(nullptr);
}
BENCHMARK(BM_RealGlobalRoundTrip);

void BM_RealConcurrentPerform(benchmark::State& state) {
    platform::installScheduler(std::make_shared<platform::RealScheduler>());
    std::vector<std::uint64_t> slots(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Each index writes only its own slot, so the calls never touch the same element.
        concurrentPerform(slots.size(), [&](std::size_t i) { slots[i] = i * i; });
        benchmark::DoNotOptimize(slots.data());
    }
    platform::installScheduler(nullptr);
}
BENCHMARK(BM_RealConcurrentPerform)->Arg(16);

} // namespace
