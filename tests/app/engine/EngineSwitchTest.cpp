/*
 * Drives Engine::switchTab on the simulated desktop through the shared engine fixture. Each case
 * checks the line the switch returns, which window ends up in front, the group frame, saves to the
 * state file and the watches a switch arms. Later cases advance virtual time so the timers a
 * switch leaves behind can fire: the echo watch, stall recovery and the post-switch frame check.
 * They then read the engine's log counts to see which correction ran. n1 and n2 are notes' windows
 * and m1 is mail's, and group() forms a group of the windows it is given.
 */
#include "app/engine/EngineFixture.h"

#include "core/log/SlowLog.h"
#include "platform/dispatch/Dispatch.h"
#include "support/TempHome.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

using Switching = test::EngineTest;

// Switching from tab 0 to 2 gives every window the group frame and raises m1. The active index is
// saved once, to the engine and the state file. The bar was last ordered behind m1 and stays
// visible.
TEST_F(Switching, APlannedSwitchRaisesTheTabSavesAndArmsItsChecks) {
    const auto id = group({n1, n2, m1});
    const int savesBefore = saves;

    // The third argument is the key press time; with nullopt no key wait is added to the switch's
    // timing, as the slow-switch case below shows.
    const auto line = engine->switchTab(id, 2, std::nullopt);

    // The returned line lists the switch's steps: the raise of tab 2 and the sync wait must both
    // appear.
    EXPECT_TRUE(line.starts_with("전환 0→2 park ns 합 ")) << line;
    EXPECT_NE(line.find("raise2 "), std::string::npos) << line;
    EXPECT_NE(line.find("sync "), std::string::npos) << line;
    EXPECT_EQ(only().active, 2);
    EXPECT_EQ(frontmostOf({n1, n2, m1}), m1);
    for (const auto w : {n1, n2, m1}) {
        EXPECT_EQ(frame(w), Rect(100, 100, 800, 600));
    }
    ASSERT_TRUE(engine->switchRaised);
    EXPECT_EQ(engine->switchRaised->window, m1);
    EXPECT_EQ(saves, savesBefore + 1);
    EXPECT_EQ(stateFile()->groups[0].active, 2);
    // Mail has no other tab in the group: nothing to watch for.
    EXPECT_FALSE(engine->echoWatch);
    const auto bar = barOf(id);
    EXPECT_EQ(bar->behind.back(), m1);
    EXPECT_TRUE(bar->panelVisible());
}

// Asking for the tab that is already shown only raises it: nothing is saved and no echo watch is
// armed.
TEST_F(Switching, TheShownTabIsOnlyRaised) {
    const auto id = group({n1, m1});
    // m1 comes to the front over n1, the shown tab 0, so the switch to 0 has to bring n1 back on
    // top.
    desk->raiseByApp(m1);
    const int savesBefore = saves;

    EXPECT_EQ(engine->switchTab(id, 0, std::nullopt), "이미 보이는 탭: 앞으로");

    EXPECT_EQ(frontmostOf({n1, m1}), n1);
    EXPECT_EQ(saves, savesBefore);
    EXPECT_FALSE(engine->echoWatch);
}

// Unknown group IDs and indexes past either end of 0..count-1 get the same refusal. A switch to a
// tab whose app is in the stalled set is refused too, and the active index stays at 0.
TEST_F(Switching, RefusalsAndMissingTabs) {
    const auto id = group({n1, m1});
    EXPECT_EQ(engine->switchTab(core::Uuid::random(), 0, std::nullopt), "없는 탭");
    EXPECT_EQ(engine->switchTab(id, 2, std::nullopt), "없는 탭");
    EXPECT_EQ(engine->switchTab(id, -1, std::nullopt), "없는 탭");
    engine->stalled.insert(mail);
    EXPECT_EQ(engine->switchTab(id, 1, std::nullopt),
              "앱이 답하지 않아 전환 안 함 (다시 답하면 묶음을 맞춤)");
    EXPECT_EQ(only().active, 0);
}

TEST_F(Switching, AWindowThatIsGoneLeavesItsGroupAndTheBarGoesOnALaterTurn) {
    const auto id = group({n1, m1});
    // A weak_ptr lets the test see when the engine drops its bar without keeping it alive.
    const std::weak_ptr<test::RecordingBar> bar = barOf(id);
    desk->destroyWindow(m1);

    // Switching to a destroyed window removes its tab. That leaves one tab, so the group ends and
    // is reported once in gone, while the bar is only hidden for now.
    EXPECT_EQ(engine->switchTab(id, 1, std::nullopt), "창이 없어 탭을 뺌");

    EXPECT_TRUE(engine->groups.empty());
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(logged("전환하려던 창이 없음: 탭 1"), 1);
    ASSERT_FALSE(bar.expired());
    EXPECT_FALSE(bar.lock()->panelVisible());
    // Running queued work releases the bar, and by then the emptied state has been written.
    desk->runUntilIdle();
    EXPECT_TRUE(bar.expired());
    EXPECT_TRUE(stateFile()->groups.empty());
}

TEST_F(Switching, AnApplicationPuttingItsOtherTabInFrontIsCorrectedTwice) {
    const auto id = group({n1, n2, m1}, 2);
    engine->switchTab(id, 1, std::nullopt);
    ASSERT_TRUE(engine->echoWatch);
    // The watch holds the other windows of the switched-to app: n1 shares notes with n2, while m1
    // belongs to mail.
    EXPECT_EQ(engine->echoWatch->siblings, (std::set<std::uint32_t>{n1}));

    // Notes, once active, brings its other window forward three times.
    desk->after(5ms, [&] { desk->raiseByApp(n1); });
    desk->after(30ms, [&] { desk->raiseByApp(n1); });
    desk->after(60ms, [&] { desk->raiseByApp(n1); });
    // By 20ms the raise at 5ms has been undone, and by 40ms the raise at 30ms has been undone too.
    desk->advance(20ms);
    EXPECT_EQ(frontmostOf({n1, n2, m1}), n2);
    desk->advance(20ms);
    EXPECT_EQ(frontmostOf({n1, n2, m1}), n2);
    // After 440ms in all, two direct re-raises are logged, the raise at 60ms falls to the front
    // check, and the watch and its timer are gone.
    desk->advance(400ms);
    EXPECT_EQ(logged("전환 직후 같은 앱이 다른 탭 창을 앞으로 올림(앱 활성화): 바로 다시 올림"), 2);
    // The third is left to the front check, which takes it for the switch's echo once the echo period ends.
    EXPECT_EQ(logged("전환 직후 같은 앱이 탭 0 창을 앞으로 올림(앱 활성화): 고른 탭 1 을 다시 올림"), 1);
    EXPECT_EQ(frontmostOf({n1, n2, m1}), n2);
    EXPECT_FALSE(engine->echoWatch);
    EXPECT_FALSE(engine->echoTimer);
}

// The echo watch needs the switch to activate the app: with ActivateMode::none it is never set. A
// press that begins on the group clears an armed watch within the next 5ms.
TEST_F(Switching, NoEchoWatchWithoutActivationOrWhenAPressBegins) {
    engine->activate = ax::ActivateMode::none;
    const auto id = group({n1, n2, m1}, 2);
    engine->switchTab(id, 1, std::nullopt);
    EXPECT_FALSE(engine->echoWatch);

    engine->activate = ax::ActivateMode::ns;
    engine->switchTab(id, 0, std::nullopt);
    ASSERT_TRUE(engine->echoWatch);
    engine->press = app::Engine::Press{id, n1};
    desk->advance(5ms);
    EXPECT_FALSE(engine->echoWatch);
}

TEST_F(Switching, AnApplicationThatStopsAnsweringMidSwitchIsSkippedAndPutRightWhenItAnswers) {
    engine->perTabSize = true;
    const auto id =
        engine->createGroup({n1, m1}, 0, std::vector<Size>{{800, 600}, {600, 400}}, std::nullopt, {});
    desk->advance(1s);
    ASSERT_EQ(frame(n1), Rect(100, 100, 800, 600));
    desk->hang(notes);

    const auto start = desk->nowNanos();
    const auto line = engine->switchTab(id, 1, std::nullopt);

    // The hung app costs at most one messaging timeout plus 10ms. The resize of n1 is skipped, so
    // n1 keeps 800x600, and the raise of m1 still happens.
    EXPECT_LE(desk->nowNanos() - start, 1'010'000'000u) << line;
    EXPECT_NE(line.find("size0"), std::string::npos) << line;
    EXPECT_NE(line.find("raise1"), std::string::npos) << line;
    EXPECT_EQ(only().active, 1);
    EXPECT_EQ(frontmostOf({n1, m1}), m1);
    EXPECT_TRUE(engine->isStalled(notes));
    EXPECT_EQ(logged("앱 501 이 답하지 않음: 다시 답할 때까지 건너뜀"), 1);
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));

    // Notes stays stalled for as long as it hangs. Within two seconds of recovering, the engine
    // refits the group, which gives both windows tab 1's 600x400.
    desk->advance(3s);
    EXPECT_TRUE(engine->isStalled(notes));
    desk->recover(notes);
    desk->advance(2s);

    EXPECT_FALSE(engine->isStalled(notes));
    EXPECT_EQ(logged("앱 501 이 다시 답함: 묶음을 맞춤"), 0);
    EXPECT_EQ(logged("앱 501 이 다시 답함: 묶음을 다시 맞춤"), 1);
    EXPECT_EQ(frame(n1), Rect(100, 100, 600, 400));
    EXPECT_EQ(frame(m1), Rect(100, 100, 600, 400));
}

TEST_F(Switching, ASlowSwitchCountsTheWaitSinceTheKeyPress) {
    engine->perTabSize = true;
    const auto id =
        engine->createGroup({n1, m1}, 0, std::vector<Size>{{800, 600}, {600, 400}}, std::nullopt, {});
    desk->advance(1s);
    desk->setWriteLatency(notes, 120ms);

    // The key press is dated 40ms before the call. Added to notes' 120ms write latency, the switch
    // passes the slow threshold and is written to the slow log under notes' bundle ID.
    const auto key = desk->nowNanos() - 40'000'000;
    const auto line = engine->switchTab(id, 1, key);

    EXPECT_NE(line.find("sync "), std::string::npos) << line;
    const auto slow = test::readFile(core::SlowLog::file());
    ASSERT_TRUE(slow) << line;
    EXPECT_NE(slow->find("com.example.notes"), std::string::npos);

    // Without the key's wait the same switch stays under the threshold.
    std::filesystem::remove(core::SlowLog::file());
    // Each switch gets its own second of virtual time, and the switch back to 0 lets the switch to
    // 1 be repeated without a key time.
    desk->advance(1s);
    engine->switchTab(id, 0, std::nullopt);
    desk->advance(1s);
    engine->switchTab(id, 1, std::nullopt);
    EXPECT_FALSE(test::readFile(core::SlowLog::file()));
}

TEST_F(Switching, WithoutSyncNoStepWaits) {
    engine->useSync = false;
    const auto id = group({n1, m1});
    const auto line = engine->switchTab(id, 1, std::nullopt);
    EXPECT_EQ(line.find("sync"), std::string::npos) << line;
    // waitSync returns an empty result without waiting, even for a window given a target frame.
    EXPECT_TRUE(engine->waitSync({{n1, Rect(0, 0, 1, 1)}}, std::nullopt, {n1}).empty());
}

TEST_F(Switching, ARestingShownTabWakesTheTargetInstead) {
    const auto id = group({n1, m1});
    desk->minimize(n1);
    // The tab's rest is set by hand so the engine's record matches the minimize just made.
    engine->groups[0].tabs[0].rest = core::Rest::minimized;

    // The shown tab is resting, so the target is woken and becomes the shown tab. It ends up in
    // front with the bar visible.
    EXPECT_EQ(engine->switchTab(id, 1, std::nullopt), "쉬는 탭을 깨워 보이는 탭으로");

    EXPECT_EQ(only().active, 1);
    EXPECT_EQ(frontmostOf({n1, m1}), m1);
    EXPECT_TRUE(barOf(id)->panelVisible());
}

TEST_F(Switching, AnApplicationMovingItsWindowBackIsPutRightOnceAfterTheEchoPeriod) {
    const auto id = group({n1, m1});
    engine->switchTab(id, 1, std::nullopt);
    // Mail moves its window back to where it was, inside the engine's echo period.
    desk->after(100ms, [&] { desk->setFrameByApp(m1, Rect(300, 200, 700, 500)); });

    // Mail's move at 100ms falls inside the echo period and is left alone, so at 300ms the frame
    // is still the app's. By 500ms the check has logged it once and restored the group frame.
    desk->advance(300ms);
    EXPECT_EQ(frame(m1), Rect(300, 200, 700, 500));
    desk->advance(200ms);

    EXPECT_EQ(
        logged("전환 뒤 보이는 탭이 묶음 자리 · 크기가 아님(300,200 700x500, 원래 100,100 800x600): 되돌림"),
        1);
    EXPECT_EQ(frame(m1), Rect(100, 100, 800, 600));
}

} // namespace

namespace {

TEST_F(Switching, AFullScreenTabIsReachedOnItsOwnSpace) {
    const auto id = group({n1, m1});
    desk->enterFullScreen(m1);
    desk->advance(100ms);
    engine->groups[0].tabs[1].rest = core::Rest::fullScreen;
    // The screen goes to the first space in its list, so the switch starts away from m1's
    // full-screen space.
    desk->switchSpace(screen, desk->spaces(screen).front());

    const auto line = engine->switchTab(id, 1, std::nullopt);

    EXPECT_TRUE(line.starts_with("전체 화면 탭: 그 스페이스로 (스페이스 바로 넘김 ")) << line;
    EXPECT_EQ(logged("전체 화면 탭 전환 (스페이스 바로 넘김 "), 1);
    // The switch only hands off to the tab's space: the tab keeps its full-screen rest and the
    // group's active index stays 0.
    EXPECT_EQ(only().tabs[1].rest, core::Rest::fullScreen);
    EXPECT_EQ(only().active, 0);
}

} // namespace
