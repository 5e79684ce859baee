/*
 * Tests ClosedTabs, a bounded, oldest-first list of entries keyed by window and process, each
 * holding the frame a window is matched against and the frame to hand back. Each test fills a
 * memory through remember, then reads it through entries(), count() or original(), or trims it
 * with forget and forgetPid; the windows helper turns entries() into a list of window ids for
 * order checks.
 */
#include "core/model/ClosedTabs.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;

namespace {

// inGroup is the frame original() compares the current frame with; before is the frame it returns
// on a match.
const Rect inGroup{100, 100, 800, 600};
const Rect before{300, 200, 640, 480};

std::vector<std::uint32_t> windows(const ClosedTabs& memory) {
    std::vector<std::uint32_t> out;
    for (const auto& e : memory.entries()) {
        out.push_back(e.window);
    }
    return out;
}

// With 33 windows in a limit of 32, the first one is dropped: the front is now window 2 and the
// back is window 33.
TEST(ClosedTabs, BoundedOldestFirst) {
    ClosedTabs memory(32);
    for (std::uint32_t w = 1; w <= 33; ++w) {
        memory.remember(w, 7, inGroup, before);
    }
    EXPECT_EQ(memory.count(), 32);
    EXPECT_EQ(memory.entries().front().window, 2u);
    EXPECT_EQ(memory.entries().back().window, 33u);
}

TEST(ClosedTabs, RememberingAgainKeepsTheNewerAtTheEnd) {
    ClosedTabs memory(4);
    memory.remember(1, 7, inGroup, before);
    memory.remember(2, 7, inGroup, before);
    // Remembering window 1 again replaces its older entry instead of adding a second one. The new
    // entry, with its new process and frames, moves to the end, so the order becomes 2, 1.
    memory.remember(1, 8, {0, 0, 10, 10}, {5, 5, 10, 10});
    EXPECT_EQ(windows(memory), (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(memory.entries().back(), (ClosedTabs::Entry{1, 8, {0, 0, 10, 10}, {5, 5, 10, 10}}));
}

TEST(ClosedTabs, OriginalWhereItLeft) {
    ClosedTabs memory(4);
    memory.remember(1, 7, inGroup, before);
    struct Case {
        const char* what;
        std::uint32_t window;
        std::int32_t pid;
        Rect now;
        std::optional<Rect> expected;
    };
    // A match needs the same window and process, and each frame component within one point: 101,
    // 99, 801 and 599 pass, but 101.5 and a width off by ten do not.
    const Case cases[] = {
        {"exactly there", 1, 7, inGroup, before},
        {"one point off in x", 1, 7, {101, 100, 800, 600}, before},
        {"one point off everywhere", 1, 7, {99, 101, 801, 599}, before},
        {"one and a half points off", 1, 7, {101.5, 100, 800, 600}, std::nullopt},
        {"resized", 1, 7, {100, 100, 790, 600}, std::nullopt},
        {"other process", 1, 8, inGroup, std::nullopt},
        {"other window", 2, 7, inGroup, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(memory.original(c.window, c.pid, c.now), c.expected) << c.what;
    }
    EXPECT_EQ(memory.count(), 1) << "asking keeps the entry";
}

// A limit of zero or below is stored as 0, so every remember is dropped.
TEST(ClosedTabs, NegativeOrZeroLimitKeepsNothing) {
    for (int limit : {-5, 0}) {
        ClosedTabs memory(limit);
        EXPECT_EQ(memory.limit(), 0);
        memory.remember(1, 7, inGroup, before);
        EXPECT_EQ(memory.count(), 0);
    }
}

TEST(ClosedTabs, Forgetting) {
    ClosedTabs memory(8);
    memory.remember(1, 7, inGroup, before);
    memory.remember(2, 8, inGroup, before);
    memory.remember(3, 7, inGroup, before);
    memory.remember(4, 9, inGroup, before);
    // forgetPid(7) drops windows 1 and 3. forget then removes by window, and an unknown window
    // such as 99 changes nothing.
    memory.forgetPid(7);
    EXPECT_EQ(windows(memory), (std::vector<std::uint32_t>{2, 4}));
    memory.forget(4);
    memory.forget(99);
    EXPECT_EQ(windows(memory), (std::vector<std::uint32_t>{2}));
}

} // namespace
