/*
 * Checks the batch writers applyFrames and applySizes. They set frames or sizes through
 * accessibility handles, return the window IDs actually written, and stamp each one in sentAt with
 * a single time. Stalled applications are skipped entirely. An application that fails to answer is
 * stalled once while other applications' windows are still written. Writes to vanished windows
 * don't count. Each batch drops stamps that are three seconds old.
 */
#include "app/engine/EngineFixture.h"

using namespace corvane;
using namespace std::chrono_literals;
using corvane::Rect;

namespace {

using Setters = test::EngineTest;

TEST_F(Setters, EmptyAndStalledBatchesTouchNothing) {
    const auto h1 = *ax::AXWindow::find(notes, n1);
    // An empty batch returns an empty set.
    EXPECT_TRUE(engine->applyFrames({}).empty());
    // With notes already marked stalled, neither writer touches n1, stamps nothing, and leaves its
    // frame as it was.
    engine->stalled.insert(notes);
    EXPECT_TRUE(engine->applyFrames({{h1, Rect(0, 30, 500, 400)}}).empty());
    EXPECT_TRUE(engine->applySizes({{h1, {500, 400}}}).empty());
    EXPECT_TRUE(engine->sentAt.empty());
    EXPECT_EQ(frame(n1), Rect(100, 100, 800, 600));
}

TEST_F(Setters, AnApplicationThatDoesNotAnswerIsStalledOnceAndTheOthersAreSet) {
    const auto h1 = *ax::AXWindow::find(notes, n1);
    const auto h2 = *ax::AXWindow::find(notes, n2);
    const auto hm = *ax::AXWindow::find(mail, m1);
    // Both writes to notes fail, notes is stalled with a single log line, and the mail write still
    // lands.
    desk->hang(notes);

    const auto written = engine->applyFrames(
        {{h1, Rect(0, 30, 500, 400)}, {h2, Rect(0, 30, 500, 400)}, {hm, Rect(10, 40, 600, 450)}});

    EXPECT_EQ(written, (std::set<std::uint32_t>{m1}));
    EXPECT_EQ(engine->sentAt.size(), 1u);
    EXPECT_EQ(engine->sentAt.count(m1), 1u);
    EXPECT_TRUE(engine->isStalled(notes));
    EXPECT_EQ(logged("앱 501 이 답하지 않음: 다시 답할 때까지 건너뜀"), 1);
    EXPECT_EQ(frame(m1), Rect(10, 40, 600, 450));
}

TEST_F(Setters, AWriteToAWindowThatIsGoneIsNotAWrite) {
    const auto hm = *ax::AXWindow::find(mail, m1);
    // The handle is taken before the window is destroyed, so the batch holds a stale handle.
    desk->destroyWindow(m1);

    EXPECT_TRUE(engine->applyFrames({{hm, Rect(0, 30, 500, 400)}}).empty());
    EXPECT_TRUE(engine->applySizes({{hm, {500, 400}}}).empty());

    EXPECT_TRUE(engine->sentAt.empty());
    EXPECT_FALSE(engine->isStalled(mail));
}

TEST_F(Setters, SendTimesLiveThreeSeconds) {
    desk->advance(5s);
    const auto now = desk->nowNanos();
    // Exactly 3 s old is dropped and 2.999 s old is kept, so the cut is inclusive at three
    // seconds.
    engine->sentAt[7] = now - 3'000'000'000;
    engine->sentAt[8] = now - 2'999'000'000;

    engine->applySizes({{*ax::AXWindow::find(notes, n1), {700, 500}}});

    EXPECT_EQ(engine->sentAt.count(7), 0u);
    EXPECT_EQ(engine->sentAt.count(8), 1u);
    EXPECT_EQ(engine->sentAt.at(n1), now);
}

TEST_F(Setters, ABatchSharesOneTimeTakenAfterTheLastRequest) {
    // Mail answers 20 ms late, so the clock moves during the batch. Both stamps equal the time
    // read after the last request.
    desk->answerSlowly(mail, 20ms);
    const auto start = desk->nowNanos();

    engine->applySizes(
        {{*ax::AXWindow::find(notes, n1), {700, 500}}, {*ax::AXWindow::find(mail, m1), {600, 400}}});

    EXPECT_GT(desk->nowNanos(), start);
    EXPECT_EQ(engine->sentAt.at(n1), desk->nowNanos());
    EXPECT_EQ(engine->sentAt.at(m1), desk->nowNanos());
    EXPECT_EQ(frame(m1).size, (Size{600, 400}));
}

} // namespace
