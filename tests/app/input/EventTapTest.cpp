/*
 * Tests EventTap, which runs a named event tap on a thread of its own, over a virtual-time desktop
 * with one 1440 x 900 display. The fixture sends system log lines to a locked list. It also builds
 * listen-only drag taps whose handler records each event type and the name of the thread it ran
 * on. The cases cover flag decoding, repeated and rapid start and stop, switching a tap back on
 * after the system disables it, failure without trust, and an active tap swallowing the events its
 * handler claims.
 */
#include "Corvane/input/EventTap.h"

#include "platform/dispatch/Thread.h"
#include "platform/sim/Desktop.h"
#include "platform/system/SystemLog.h"
#include "platform/workspace/EventMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

using namespace corvane;
using namespace corvane::app;
namespace sim = platform::sim;
namespace cg = platform::cg;

namespace {

// The drag tap listens for left button down, up and drag plus modifier changes; the key tap
// listens for key down and up.
constexpr cg::EventMask dragMask = cg::maskBit(cg::leftMouseDown) | cg::maskBit(cg::leftMouseUp) |
                                   cg::maskBit(cg::leftMouseDragged) | cg::maskBit(cg::flagsChanged);
constexpr cg::EventMask keyMask = cg::maskBit(cg::keyDown) | cg::maskBit(cg::keyUp);

class EventTapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous sink is kept and restored in TearDown. Every access to logLines goes
        // through lock because lines can arrive while tap threads run.
        previousSink = platform::system::setLogSink([this](std::string_view line) {
            std::lock_guard guard(lock);
            logLines.emplace_back(line);
        });
        desk = sim::Desktop::virtualTime();
        desk->addDisplay({.frame = {0, 0, 1440, 900}});
        desk->runUntilIdle();
    }

    void TearDown() override {
        // Taps are destroyed and the desktop drained before the sink is restored, so anything
        // logged while they end still reaches this test's list.
        taps.clear();
        desk->runUntilIdle();
        platform::system::setLogSink(previousSink);
    }

    // A drag tap that records the events it sees and the threads it sees them on.
    EventTap& dragTap() {
        taps.push_back(std::make_unique<EventTap>(
            "끌기", dragMask, cg::TapOptions::listenOnly, [this](cg::EventType type, const cg::Event&) {
                std::lock_guard guard(lock);
                seen.push_back(type);
                threads.insert(platform::dispatch::Thread::currentName());
                return false;
            }));
        return *taps.back();
    }

    // Each hands back what has gathered since the last call and clears it, under the lock.
    std::vector<std::string> log() {
        std::lock_guard guard(lock);
        return std::exchange(logLines, {});
    }
    std::vector<cg::EventType> seenTypes() {
        std::lock_guard guard(lock);
        return std::exchange(seen, {});
    }

    std::shared_ptr<sim::Desktop> desk;
    std::vector<std::unique_ptr<EventTap>> taps;
    std::mutex lock;
    std::vector<std::string> logLines;
    std::vector<cg::EventType> seen;
    std::set<std::string> threads;
    platform::system::LogSink previousSink;
};

using Lines = std::vector<std::string>;
using Types = std::vector<cg::EventType>;

} // namespace

// Only control, shift, option and command become modifiers. Caps lock and other bits, such as the
// lowest one, are dropped.
TEST(EventTapModifiers, FlagBitsToModifiers) {
    struct Case {
        cg::EventFlags flags;
        core::ModifierSet expected;
    };
    const Case cases[] = {
        {0, {}},
        {cg::flagControl | cg::flagShift, {core::Modifier::control, core::Modifier::shift}},
        {cg::flagCapsLock, {}},
        {cg::flagOption | cg::flagCommand | cg::flagCapsLock | 0x1,
         {core::Modifier::option, core::Modifier::command}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventTap::modifiers(c.flags), c.expected) << std::hex << c.flags;
    }
}

TEST_F(EventTapTest, StartTwiceMakesOneTapAndOneThread) {
    auto& tap = dragTap();
    EXPECT_TRUE(tap.start());
    // A second start on a running tap returns true with no second start line, no second thread and
    // no duplicate delivery.
    EXPECT_TRUE(tap.start());
    EXPECT_EQ(log(), Lines{"Corvane: 입력 탭 끌기 시작"});
    desk->mouseDown({10, 10});
    desk->mouseUp({10, 10});
    desk->runUntilIdle();
    EXPECT_EQ(seenTypes(), (Types{cg::leftMouseDown, cg::leftMouseUp})) << "one tap sees each event once";
    EXPECT_EQ(threads, std::set<std::string>{"Corvane 입력 끌기"});
}

TEST_F(EventTapTest, StopAndStartAgain) {
    auto& tap = dragTap();
    // A stop before any start does nothing. After a stop, events go unseen until the next start.
    tap.stop();
    EXPECT_TRUE(log().empty()) << "stopping a tap that never ran logs nothing";
    ASSERT_TRUE(tap.start());
    tap.stop();
    EXPECT_FALSE(tap.isRunning());
    desk->mouseDown({10, 10});
    desk->runUntilIdle();
    EXPECT_TRUE(seenTypes().empty());
    ASSERT_TRUE(tap.start());
    desk->mouseUp({10, 10});
    desk->runUntilIdle();
    EXPECT_EQ(seenTypes(), Types{cg::leftMouseUp});
    EXPECT_EQ(log(), (Lines{"Corvane: 입력 탭 끌기 시작", "Corvane: 입력 탭 끌기 멈춤",
                            "Corvane: 입력 탭 끌기 시작"}));
}

TEST_F(EventTapTest, StopRightAfterStartEndsTheThread) {
    // Quitting or restarting at once: the stop may reach the tap thread before its run loop runs.
    auto& tap = dragTap();
    // A stop issued right after each of 100 starts must still end the tap every time, and each
    // call logs one line.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(tap.start());
        tap.stop();
    }
    EXPECT_FALSE(tap.isRunning());
    EXPECT_EQ(log().size(), 200u) << "each start and stop logged once";
}

TEST_F(EventTapTest, DisabledTapIsSwitchedBackOnAndCounted) {
    auto& tap = dragTap();
    ASSERT_TRUE(tap.start());
    log();
    // Each disable notice switches the tap back on and logs the reason with a running count. The
    // notices are handled by the tap and never reach the handler.
    desk->disableTaps(cg::tapDisabledByTimeout);
    desk->disableTaps(cg::tapDisabledByTimeout);
    desk->disableTaps(cg::tapDisabledByUserInput);
    desk->runUntilIdle();
    EXPECT_EQ(tap.reenables(), 3);
    EXPECT_EQ(log(), (Lines{"Corvane: 입력 탭 끌기 다시 켬 (시간 초과, 1번째)",
                            "Corvane: 입력 탭 끌기 다시 켬 (시간 초과, 2번째)",
                            "Corvane: 입력 탭 끌기 다시 켬 (사용자 입력, 3번째)"}));
    EXPECT_TRUE(seenTypes().empty()) << "the notices never reach the handler";
    desk->mouseDown({5, 5});
    desk->runUntilIdle();
    EXPECT_EQ(seenTypes(), Types{cg::leftMouseDown}) << "the tap is on again";
    tap.stop();
    // The count is kept on the EventTap object, so after a restart it goes on from 3 to 4.
    ASSERT_TRUE(tap.start());
    desk->disableTaps(cg::tapDisabledByTimeout);
    desk->runUntilIdle();
    EXPECT_EQ(tap.reenables(), 4) << "the count goes on across restarts";
}

TEST_F(EventTapTest, CreationFailsWithoutTrust) {
    desk->setTrusted(false);
    auto& tap = dragTap();
    // Without trust, start returns false and logs the creation failure once. Once trust is given,
    // start succeeds on the same object.
    EXPECT_FALSE(tap.start());
    EXPECT_FALSE(tap.isRunning());
    EXPECT_EQ(log(), Lines{"Corvane: 입력 탭 끌기 을 못 만듦 (손쉬운 사용 권한?)"});
    desk->setTrusted(true);
    EXPECT_TRUE(tap.start());
}

TEST_F(EventTapTest, ActiveTapSwallowsWhatItsHandlerClaims) {
    std::atomic<int> handled{0};
    EventTap keys("단축키", keyMask, cg::TapOptions::active, [&](cg::EventType, const cg::Event& e) {
        ++handled;
        return e.keyCode() == 48; // swallow tab
    });
    std::vector<std::int64_t> delivered;
    platform::workspace::addGlobalMonitor(keyMask, [&](const cg::Event& e) {
        if (e.type == cg::keyDown) {
            delivered.push_back(e.keyCode());
        }
    });
    // The handler sees all four key events. Returning true for code 48 swallows its down and up,
    // so the monitor, which records downs only, sees just 12.
    ASSERT_TRUE(keys.start());
    desk->keyDown(48);
    desk->keyUp(48);
    desk->keyDown(12);
    desk->keyUp(12);
    desk->runUntilIdle();
    EXPECT_EQ(handled.load(), 4);
    EXPECT_EQ(delivered, std::vector<std::int64_t>{12});
}
