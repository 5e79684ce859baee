/*
 * Tests NewWindowQueue, which holds new windows until a judge calls them ready. Each take runs one
 * pass at a given time: ready windows are returned and removed, windows judged never are dropped
 * at once, and windows not yet ready stay until their age reaches the timeout, when they are
 * dropped as timed out. A window is not judged while an earlier window of its application still
 * waits. Windows added or marked seen stay in the seen set, and add refuses any of them until
 * forget removes it.
 */
#include "core/decide/NewWindowQueue.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <utility>

using namespace corvane::core;

namespace {

// A queue with the owner's timeout and a scripted judgement per window; records every call.
struct NewWindowQueueTest : ::testing::Test {
    // The timeout is 2.0, in the same units as the times passed to add and take.
    NewWindowQueue queue{2.0};
    // Windows missing from the map are judged notYet.
    std::map<std::uint32_t, Readiness> verdict;
    std::vector<std::uint32_t> judged;
    // Each pair holds a window and the timedOut flag passed to the drop callback; take never
    // clears it.
    std::vector<std::pair<std::uint32_t, bool>> dropped;

    std::vector<std::uint32_t> take(double now) {
        // Cleared first, so judged lists only the judgements of the latest pass.
        judged.clear();
        const auto ready = queue.take(
            now,
            [this](const NewWindowQueue::Item& item, bool timedOut) {
                dropped.emplace_back(item.window, timedOut);
            },
            [this](const NewWindowQueue::Item& item) {
                judged.push_back(item.window);
                const auto it = verdict.find(item.window);
                return it == verdict.end() ? Readiness::notYet : it->second;
            });
        std::vector<std::uint32_t> out;
        out.reserve(ready.size());
        for (const auto& item : ready) {
            out.push_back(item.window);
        }
        return out;
    }
    // Window numbers in queue order.
    std::vector<std::uint32_t> queued() const {
        std::vector<std::uint32_t> out;
        for (const auto& item : queue.items()) {
            out.push_back(item.window);
        }
        return out;
    }
};

using Windows = std::vector<std::uint32_t>;

} // namespace

TEST_F(NewWindowQueueTest, AddsEachWindowOnce) {
    EXPECT_TRUE(queue.add(1, 100, "a", 10.0));
    // A second add of a queued window returns false and keeps the first entry, including its time
    // of 10.0.
    EXPECT_FALSE(queue.add(1, 100, "a", 11.0));
    ASSERT_EQ(queue.items().size(), 1u);
    EXPECT_EQ(queue.items()[0], (NewWindowQueue::Item{1, 100, "a", 10.0}));
}

TEST_F(NewWindowQueueTest, EmptyQueueJudgesNothing) {
    bool called = false;
    EXPECT_TRUE(queue
                    .take(1, nullptr,
                          [&](const auto&) {
                              called = true;
                              return Readiness::ready;
                          })
                    .empty());
    EXPECT_FALSE(called);
}

TEST_F(NewWindowQueueTest, NotReadyWindowTimesOut) {
    struct Case {
        double now;
        bool stillQueued;
    };
    // Added at 10.0 with a timeout of 2.0.
    const Case cases[] = {{10.0, true},
                          {11.99, true},
                          {12.0, false},
                          {30.0, false},
                          {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& c : cases) {
        // Each case starts a fresh queue and clears dropped, since the seen set and the drop log
        // would otherwise carry over.
        queue = NewWindowQueue(2.0);
        dropped.clear();
        queue.add(1, 100, "a", 10.0);
        EXPECT_TRUE(take(c.now).empty());
        EXPECT_EQ(queued(), c.stillQueued ? Windows{1} : Windows{}) << c.now;
        EXPECT_EQ(dropped.empty(), c.stillQueued) << c.now;
        if (!c.stillQueued) {
            EXPECT_EQ(dropped, (std::vector<std::pair<std::uint32_t, bool>>{{1, true}}));
        }
    }
}

TEST_F(NewWindowQueueTest, WindowsWaitBehindTheirApplication) {
    queue.add(1, 100, "A", 10.0); // A1
    queue.add(2, 200, "B", 10.0); // B1
    queue.add(3, 100, "A", 10.0); // A2
    verdict = {{1, Readiness::notYet}, {2, Readiness::ready}, {3, Readiness::ready}};
    // Window 3 waits behind window 1 of the same application and is never judged, so only window 2
    // comes out, and the queue keeps the order 1, 3.
    EXPECT_EQ(take(10.5), Windows{2});
    EXPECT_EQ(judged, (Windows{1, 2})); // A2 was not judged
    EXPECT_EQ(queued(), (Windows{1, 3}));

    // Once A1 is ready, A2 is judged in the same pass.
    verdict[1] = Readiness::ready;
    EXPECT_EQ(take(10.6), (Windows{1, 3}));
    EXPECT_TRUE(queue.items().empty());
}

TEST_F(NewWindowQueueTest, TableOfPasses) {
    struct Case {
        const char* name;
        Readiness first, second;
        Windows ready, kept;
        std::vector<std::pair<std::uint32_t, bool>> dropped;
    };
    // Two windows of one application, added at 10.0 and judged at 11.0.
    const Case cases[] = {
        {"both ready", Readiness::ready, Readiness::ready, {1, 2}, {}, {}},
        {"first waits, second waits behind it", Readiness::notYet, Readiness::ready, {}, {1, 2}, {}},
        {"first never: second judged", Readiness::never, Readiness::ready, {2}, {}, {{1, false}}},
        {"first ready, second waits", Readiness::ready, Readiness::notYet, {1}, {2}, {}},
        {"both never", Readiness::never, Readiness::never, {}, {}, {{1, false}, {2, false}}},
    };
    // A never verdict drops the window at once with timedOut false and lets the next window of its
    // application be judged in the same pass, while a notYet verdict holds back the rest.
    for (const auto& c : cases) {
        queue = NewWindowQueue(2.0);
        dropped.clear();
        queue.add(1, 100, "A", 10.0);
        queue.add(2, 100, "A", 10.0);
        verdict = {{1, c.first}, {2, c.second}};
        EXPECT_EQ(take(11.0), c.ready) << c.name;
        EXPECT_EQ(queued(), c.kept) << c.name;
        EXPECT_EQ(dropped, c.dropped) << c.name;
    }
}

TEST_F(NewWindowQueueTest, DroppedWindowIsNotQueuedAgainUntilForgotten) {
    queue.add(1, 100, "a", 10.0);
    verdict[1] = Readiness::never;
    take(10.1);
    EXPECT_EQ(dropped, (std::vector<std::pair<std::uint32_t, bool>>{{1, false}}));
    // The dropped window stays in the seen set, so add refuses it until forget(1) removes it.
    EXPECT_FALSE(queue.add(1, 100, "a", 10.2));
    queue.forget(1);
    EXPECT_TRUE(queue.add(1, 100, "a", 10.3));
}

TEST_F(NewWindowQueueTest, ForgettingAQueuedWindowChangesNothing) {
    queue.add(1, 100, "a", 10.0);
    queue.forget(1);
    // forget leaves a queued window in place and still seen, so the later add fails and the first
    // time 10.0 is kept.
    EXPECT_EQ(queued(), Windows{1});
    EXPECT_FALSE(queue.add(1, 100, "a", 10.5));
    EXPECT_EQ(queue.items()[0].added, 10.0);
}

TEST_F(NewWindowQueueTest, MarkedWindowsAreNeverQueued) {
    // markSeen takes a vector or a set. Marked windows cannot be added, and window 7 joins the
    // seen set through add.
    queue.markSeen(std::vector<std::uint32_t>{4, 5});
    queue.markSeen(std::set<std::uint32_t>{6});
    EXPECT_FALSE(queue.add(5, 100, "a", 1));
    EXPECT_FALSE(queue.add(6, 100, "a", 1));
    EXPECT_TRUE(queue.add(7, 100, "a", 1));
    EXPECT_EQ(queue.seen(), (std::set<std::uint32_t>{4, 5, 6, 7}));
}

TEST_F(NewWindowQueueTest, WindowAddedFromACallbackIsKept) {
    queue.add(1, 100, "a", 10.0);
    const auto ready = queue.take(
        10.1, [](const auto&, bool) {},
        [this](const NewWindowQueue::Item&) {
            // An add made from inside the judge during a pass is kept but not judged in that pass:
            // only window 1 is returned, and window 2 stays queued.
            queue.add(2, 100, "a", 10.1);
            return Readiness::ready;
        });
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(queued(), Windows{2});
}
