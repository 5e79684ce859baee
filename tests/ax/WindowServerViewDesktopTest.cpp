// The window-server snapshot read from the simulated desktop.
#include "core/windowserver/WindowListCache.h"
#include "core/windowserver/WindowServerView.h"

#include "platform/sim/Desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace corvane;
using namespace corvane::core;
namespace sim = platform::sim;
namespace cf = platform::cf;

namespace {

constexpr platform::Pid notes = 501;

// back is added first and front second, with layer 0 and alpha 0.9; the later window ends up in
// front.
class Snapshot : public ::testing::Test {
protected:
    void SetUp() override {
        desk = sim::Desktop::virtualTime();
        desk->addDisplay({.frame = {0, 0, 1440, 900}});
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        back = desk->addWindow(notes, {.frame = {100, 100, 800, 600}});
        front = desk->addWindow(notes, {.frame = {200, 150, 400, 300}, .layer = 0, .alpha = 0.9});
        desk->runUntilIdle();
    }

    // Filters the snapshot to one pid, keeping the snapshot's front-to-back order.
    std::vector<std::uint32_t> numbers(platform::Pid pid) {
        std::vector<std::uint32_t> found;
        for (const auto& w : currentWindows()) {
            if (w.pid == pid) {
                found.push_back(w.id);
            }
        }
        return found;
    }

    std::shared_ptr<sim::Desktop> desk;
    platform::cg::WindowNumber back = 0, front = 0;
};

} // namespace

TEST_F(Snapshot, CurrentWindowsFrontToBack) {
    EXPECT_EQ(numbers(notes), (std::vector<std::uint32_t>{front, back}));
    const auto all = currentWindows();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Win& w) { return w.id == front; });
    ASSERT_NE(it, all.end());
    // The entry carries the number, the owning pid, layer 0, alpha 0.9 and the window's frame.
    EXPECT_EQ(*it, (Win{front, notes, 0, 0.9, {200, 150, 400, 300}}));
}

TEST_F(Snapshot, MalformedEntriesAreLeftOut) {
    // An entry without bounds is dropped, while an entry without layer and alpha is still listed.
    desk->setListEntryEditor(front, [](cf::Dictionary& d) { d.erase("kCGWindowBounds"); });
    desk->setListEntryEditor(back, [](cf::Dictionary& d) {
        d.erase("kCGWindowLayer");
        d.erase("kCGWindowAlpha");
    });
    EXPECT_EQ(numbers(notes), std::vector<std::uint32_t>{back});
    // windowInfo rejects the same malformed entry the list drops.
    EXPECT_EQ(windowInfo(front), std::nullopt);
    // When the window list cannot be read, both the list and the single lookup come back empty.
    desk->setWindowListFails(true);
    EXPECT_TRUE(currentWindows().empty());
    EXPECT_EQ(windowInfo(back), std::nullopt);
}

TEST_F(Snapshot, WindowInfoAlsoOffScreen) {
    EXPECT_EQ(windowInfo(back)->rect, (Rect{100, 100, 800, 600}));
    EXPECT_TRUE(windowInfo(back)->onScreen);
    // A minimized window leaves currentWindows but is still described by windowInfo, with onScreen
    // false.
    desk->minimize(back);
    desk->runUntilIdle();
    ASSERT_TRUE(windowInfo(back));
    EXPECT_FALSE(windowInfo(back)->onScreen);
    EXPECT_EQ(numbers(notes), std::vector<std::uint32_t>{front});
    EXPECT_EQ(windowInfo(9999), std::nullopt);
    // An entry without the on-screen key reads as off screen, not as malformed.
    desk->setListEntryEditor(front, [](cf::Dictionary& d) { d.erase("kCGWindowIsOnscreen"); });
    ASSERT_TRUE(windowInfo(front));
    EXPECT_FALSE(windowInfo(front)->onScreen);
}

// A reader that keeps decoded entries sees exactly what a fresh decoding sees, through every kind of change.
TEST_F(Snapshot, TheCachedListIsTheListThroughEveryChange) {
    WindowListCache cache;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    std::uint32_t added = 0;
    std::vector<std::uint32_t> others;
    // The steps cover a move, a new front window, a reorder, another application's windows and
    // their activation, a raise from the middle, and malformed and restored entries. They also
    // cover a window leaving and a failed and then recovered read. After each step the cached
    // reader must match a fresh decoding, both for the whole list and for a chosen set.
    const Step steps[] = {
        {"first reading", [] {}},
        {"the same list again", [] {}},
        {"a window moved",
         [&] {
             desk->setFrameByApp(back, {120, 110, 800, 600});
         }},
        {"a window in front of all",
         [&] {
             added = desk->addWindow(notes, {.frame = {0, 0, 300, 300}});
         }},
        {"the order changed", [&] { desk->raiseByApp(back); }},
        {"another application's windows behind",
         [&] {
             desk->addApp({.pid = 502, .bundleID = "com.example.mail", .name = "Mail"});
             for (int i = 0; i < 3; ++i) {
                 others.push_back(desk->addWindow(502, {.frame = {50.0 * i, 40, 300, 300}}));
             }
             desk->raiseByApp(back);
             desk->raiseByApp(front);
         }},
        {"they come forward together", [&] { desk->activate(502); }},
        {"one of them raised from the middle", [&] { desk->raiseByApp(others[1]); }},
        {"an entry without bounds",
         [&] { desk->setListEntryEditor(front, [](cf::Dictionary& d) { d.erase("kCGWindowBounds"); }); }},
        {"an entry without layer and alpha",
         [&] {
             desk->setListEntryEditor(front, [](cf::Dictionary& d) {
                 d.erase("kCGWindowLayer");
                 d.erase("kCGWindowAlpha");
             });
         }},
        {"the entry whole again", [&] { desk->setListEntryEditor(front, nullptr); }},
        {"a window gone", [&] { desk->minimize(added); }},
        {"no answer", [&] { desk->setWindowListFails(true); }},
        {"an answer again", [&] { desk->setWindowListFails(false); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        desk->runUntilIdle();
        EXPECT_EQ(cache.currentWindows(), currentWindows());
        // added is 0 until its step runs, which is simply a number no window has.
        std::set<std::uint32_t> some{back, added};
        some.insert(others.begin(), others.end());
        EXPECT_EQ(cache.currentWindowsAmong(some), currentWindowsAmong(some));
    }
}

// Asked together, the windows are described as windowInfo describes each alone.
TEST_F(Snapshot, DescribedWindowsAreThoseWindowInfoDescribes) {
    const auto gone = desk->addWindow(notes, {.frame = {10, 10, 300, 200}});
    const auto unbounded = desk->addWindow(notes, {.frame = {20, 20, 300, 200}});
    // The wanted numbers include a destroyed window, an entry without bounds, a minimized window
    // and a number that never existed. Only front and the minimized back are described.
    desk->destroyWindow(gone);
    desk->setListEntryEditor(unbounded, [](cf::Dictionary& d) { d.erase("kCGWindowBounds"); });
    desk->minimize(back);
    desk->runUntilIdle();
    const std::vector<std::uint32_t> asked{front, back, gone, unbounded, 9999};
    std::set<std::uint32_t> oneByOne;
    for (const auto window : asked) {
        if (windowInfo(window)) {
            oneByOne.insert(window);
        }
    }
    EXPECT_EQ(oneByOne, (std::set<std::uint32_t>{front, back}));
    // describedWindows must return exactly the windows windowInfo describes one by one.
    EXPECT_EQ(describedWindows(asked), oneByOne);
    EXPECT_TRUE(describedWindows({}).empty());
    desk->setWindowListFails(true);
    EXPECT_TRUE(describedWindows(asked).empty());
}

// Reading only some windows' entries lists them exactly as the whole list does, in its order.
TEST_F(Snapshot, TheWindowsAmongSomeAreTheWholeListsOnesInItsOrder) {
    // other is present but never wanted, and 9999 is wanted but never present.
    const auto other = desk->addWindow(notes, {.frame = {0, 0, 300, 300}});
    const std::set<std::uint32_t> wanted{front, back, 9999};
    const auto wholeListsOnes = [&] {
        std::vector<Win> list;
        for (const auto& win : currentWindows()) {
            if (wanted.contains(win.id)) {
                list.push_back(win);
            }
        }
        return list;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"as added", [] {}},
        {"the order changed", [&] { desk->raiseByApp(back); }},
        {"a wanted entry without bounds",
         [&] { desk->setListEntryEditor(front, [](cf::Dictionary& d) { d.erase("kCGWindowBounds"); }); }},
        {"a wanted entry without its owner",
         [&] { desk->setListEntryEditor(front, [](cf::Dictionary& d) { d.erase("kCGWindowOwnerPID"); }); }},
        {"another entry without a number",
         [&] { desk->setListEntryEditor(other, [](cf::Dictionary& d) { d.erase("kCGWindowNumber"); }); }},
        {"a wanted window off screen", [&] { desk->minimize(back); }},
        {"no answer", [&] { desk->setWindowListFails(true); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        desk->runUntilIdle();
        EXPECT_EQ(currentWindowsAmong(wanted), wholeListsOnes());
    }
    // An empty set of wanted windows gives an empty list.
    EXPECT_TRUE(currentWindowsAmong({}).empty());
}

// The list down to a window is the whole list's start, ending with that window; a window the whole list does
// not have has none.
TEST_F(Snapshot, TheWindowsDownToOneAreTheWholeListsStart) {
    const auto other = desk->addWindow(notes, {.frame = {0, 0, 300, 300}});
    // hidden is minimized and back has no bounds, so neither is in the whole list.
    const auto hidden = desk->addWindow(notes, {.frame = {5, 5, 300, 300}});
    desk->minimize(hidden);
    desk->setListEntryEditor(back, [](cf::Dictionary& d) { d.erase("kCGWindowBounds"); });
    desk->runUntilIdle();
    const auto whole = currentWindows();
    for (const auto window : {other, front}) {
        SCOPED_TRACE(window);
        const auto end =
            std::find_if(whole.begin(), whole.end(), [&](const Win& w) { return w.id == window; });
        ASSERT_NE(end, whole.end());
        // The list down to a window runs from the front of the whole list up to and including that
        // window.
        EXPECT_EQ(currentWindowsDownTo(window), std::vector<Win>(whole.begin(), end + 1));
    }
    for (const auto window : {hidden, back, std::uint32_t{9999}}) {
        SCOPED_TRACE(window);
        // A window missing from the whole list gives nullopt, not an empty list.
        EXPECT_EQ(currentWindowsDownTo(window), std::nullopt);
    }
    desk->setWindowListFails(true);
    // A failed read gives nullopt even for a window that exists.
    EXPECT_EQ(currentWindowsDownTo(front), std::nullopt);
}
