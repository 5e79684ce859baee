/*
 * Checks how the engine treats an application that stops answering. stall marks it and logs once,
 * and recovery is noticed and logged once. Leftovers of a released group cost at most one
 * messaging timeout, then wait until the application answers again. windowGone tells a stalled
 * application from a window that is really gone. A scripted timeline checks that the main queue is
 * never held longer than one timeout. The fixture adds a third notes window n3 and two helpers.
 */
#include "app/engine/EngineFixture.h"

#include "core/common/CorvaneError.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;
namespace dispatch = platform::dispatch;

namespace {

class Stalled : public test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        n3 = desk->addWindow(notes, {.frame = {200, 150, 600, 400}, .title = "Journal"});
        desk->runUntilIdle();
    }

    // n3 as a tab of a released group that still waits to go back to `original`.
    void leaveOver(Rect original) {
        // The leftover holds n3 as its only tab, with active index 0 and the original origin as
        // its anchor.
        engine->leftovers.emplace_back(
            core::Uuid::random(), std::vector{core::Tab(notes, n3, "com.example.notes", "Journal", original)},
            0, original.origin);
    }

    // Returns how far the desk's virtual clock moved while `step` ran.
    std::uint64_t elapsedBy(const std::function<void()>& step) {
        const auto start = desk->nowNanos();
        step();
        return desk->nowNanos() - start;
    }

    std::uint32_t n3 = 0;
};

// One messaging timeout, 1 s in nanoseconds.
constexpr std::uint64_t oneTimeout = 1'000'000'000;

TEST_F(Stalled, StallingTwiceLogsOnceAndTheApplicationComesBackOnce) {
    desk->hang(notes);
    engine->stall(notes);
    // A second stall of an already stalled application adds no log line.
    engine->stall(notes);
    desk->advance(3s);
    EXPECT_TRUE(engine->isStalled(notes));
    desk->recover(notes);
    // After recovery the engine notices within 2 s, clears the mark and refits the groups.
    desk->advance(2s);
    EXPECT_FALSE(engine->isStalled(notes));
    EXPECT_EQ(logged("앱 501 이 답하지 않음"), 1);
    EXPECT_EQ(logged("앱 501 이 다시 답함: 묶음을 다시 맞춤"), 1);
}

TEST_F(Stalled, AnApplicationThatQuitsWhileStalledLeavesQuietly) {
    desk->hang(notes);
    engine->stall(notes);
    // Quitting clears the stall, and no recovery line follows later.
    desk->quit(notes);
    desk->runUntilIdle();
    EXPECT_FALSE(engine->isStalled(notes));
    desk->advance(3s);
    EXPECT_EQ(logged("다시 답함"), 0);
}

TEST_F(Stalled, LeftoversOfAnApplicationThatDoesNotAnswerCostOneTimeoutThenWaitForIt) {
    leaveOver(Rect(50, 60, 500, 300));
    desk->hang(notes);

    std::string text;
    // The first restore pays at most one timeout, reports one tab not restored, and stalls notes.
    EXPECT_LE(elapsedBy([&] { text = engine->restoreLeftovers(); }), oneTimeout);
    EXPECT_TRUE(
        text.starts_with("남은 탭 되돌림 (못 되돌린 탭 1개는 스페이스가 바뀌거나 앱이 다시 답하면 다시)\n"))
        << text;
    EXPECT_TRUE(engine->isStalled(notes));
    // A second restore skips the stalled application and takes no time; the leftover stays in the
    // saved state.
    EXPECT_EQ(elapsedBy([&] { engine->restoreLeftovers(); }), 0u);
    EXPECT_EQ(stateFile()->groups.size(), 1u);

    desk->recover(notes);
    // Once notes answers, the leftover is restored to its original frame and dropped from memory
    // and from the state file.
    desk->advance(2s);

    EXPECT_TRUE(engine->leftovers.empty());
    EXPECT_EQ(frame(n3), Rect(50, 60, 500, 300));
    EXPECT_TRUE(stateFile()->groups.empty());
}

TEST_F(Stalled, LeftoversThatAreGoneOrNoneAtAll) {
    // With no leftovers the result is empty and nothing is saved.
    EXPECT_EQ(engine->restoreLeftovers(), "");
    EXPECT_EQ(saves, 0);
    leaveOver(Rect(50, 60, 500, 300));
    desk->destroyWindow(n3);
    // A destroyed window is dropped and counted as zero unrestored tabs.
    const auto text = engine->restoreLeftovers();
    EXPECT_TRUE(text.starts_with("남은 탭 되돌림 (못 되돌린 탭 0개는")) << text;
    EXPECT_TRUE(engine->leftovers.empty());
}

TEST_F(Stalled, AWindowIsGoneOnlyWhenNeitherTheWindowServerNorItsApplicationKnowsIt) {
    group({n1, m1});
    const auto tabOf = [&](std::uint32_t w) { return only().tabs[*only().indexOf(w)]; };
    // A minimised window is not gone.
    desk->minimize(n1);
    EXPECT_FALSE(engine->windowGone(tabOf(n1)));
    EXPECT_FALSE(engine->windowGone(tabOf(m1)));

    const auto n1Tab = tabOf(n1);
    desk->destroyWindow(m1);
    const auto m1Tab = core::Tab(mail, m1, "com.example.mail", "", {});
    // m1 is destroyed, but while mail is stalled the engine cannot confirm that, so it does not
    // count as gone.
    engine->stalled.insert(mail);
    EXPECT_FALSE(engine->windowGone(m1Tab));
    engine->stalled.erase(mail);
    EXPECT_TRUE(engine->windowGone(m1Tab));
    // An ID no one knows, 9999, is gone.
    EXPECT_TRUE(engine->windowGone(core::Tab(notes, 9999, "", "", {})));
    EXPECT_FALSE(engine->windowGone(n1Tab));
}

// Every path that reaches a hung application gives up after one messaging timeout, marks it, and from
// then on leaves it alone until it answers again.
TEST_F(Stalled, AHungApplicationNeverHoldsTheMainQueueLongerThanOneTimeout) {
    const auto id = group({n1, m1, n2}, 1);
    leaveOver(Rect(50, 60, 500, 300));
    desk->advance(1s);

    std::vector<std::uint64_t> ticks;
    // A timer ticking every 10 ms on the main queue logs its times; the largest gap between ticks
    // shows the longest stretch for which the queue was blocked.
    auto timer = dispatch::TimerSource::make(dispatch::mainQueue());
    timer->setHandler([&] { ticks.push_back(dispatch::uptimeNanos()); });
    timer->scheduleAfter(10ms, 10ms);
    timer->resume();

    const auto at = [&](std::chrono::milliseconds when, std::function<void()> step) {
        dispatch::asyncAfter(dispatch::mainQueue(), when, std::move(step));
    };
    const auto refused = [&] {
        try {
            engine->detach(id, 0, std::nullopt);
        } catch (const core::CorvaneError&) {
        }
    };
    // Notes hangs three times, at 50 ms, 4000 ms and 8000 ms, and each hang is reached by a
    // different path: tab switch, refused detach, leftovers and a space event.
    at(50ms, [&] { desk->hang(notes); });
    at(100ms, [&] { engine->switchTab(id, 0, std::nullopt); });
    at(1500ms, [&] {
        engine->layout(id, true, 0);
        engine->raise(id, false);
        engine->restoreLeftovers();
        engine->switchTab(id, 2, std::nullopt);
    });
    at(2000ms, [&] { desk->recover(notes); });
    at(4000ms, [&] { desk->hang(notes); });
    at(4100ms, refused);
    at(5500ms, [&] { desk->recover(notes); });
    at(8000ms, [&] {
        desk->hang(notes);
        leaveOver(Rect(60, 70, 500, 300));
    });
    at(8100ms, [&] { engine->restoreLeftovers(); });
    at(8200ms, [&] { engine->handle(app::WindowWatch::Event::plain(app::WindowWatch::Event::Kind::space)); });
    desk->advance(12s);
    timer->cancel();

    std::uint64_t longest = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        longest = std::max(longest, ticks[i] - ticks[i - 1]);
    }
    // A gap of at least 0.9 s shows that a hung application was really reached, and the upper
    // bound allows one timeout plus 20 ms of tick slack.
    EXPECT_GE(longest, 900'000'000u); // the application was reached while hung
    EXPECT_LE(longest, oneTimeout + 20'000'000u);
    EXPECT_EQ(logged("앱 501 이 답하지 않음"), 3);

    // The detach was refused, so all three tabs remain.
    EXPECT_EQ(only().count(), 3);
}

} // namespace
