/*
 * Tests how the shell starts its watchdog process and starts it again after it ends. Each test
 * starts a guardian, ends its process through the simulated services, and advances simulated time
 * to the exact millisecond a restart is due. The expected rules are these: after a quick end the
 * waits are 1, 2, 4, 8, 16 and then 30 s; the seventh quick end in a row stops restarts; and a
 * long run resets both the wait and the count. Every start checks the signatures first, and no
 * restart happens while quitting or for a guardian that has already been replaced.
 */
#include "Corvane/shell/GuardianSigning.h"
#include "app/shell/ShellFixture.h"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

class Guardian : public test::ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        shell->active = true;
    }
    // Ends the newest started guardian, runs the desktop until idle so the shell sees the end, and
    // returns the ended pid. The restart itself waits on the timer.
    int launchAndEnd() {
        const auto pid = startedGuardians().back();
        desk->services().endProgram(pid);
        desk->runUntilIdle();
        return pid;
    }
};

// 999 ms is not enough. The restart lands at exactly 1 s, with a new pid that the shell now holds
// as its guardian, and the end is logged once.
TEST_F(Guardian, AnEndedWatchdogIsStartedAgainAfterOneSecond) {
    shell->launchGuardian();
    const int first = launchAndEnd();

    desk->advance(999ms);
    EXPECT_EQ(startedGuardians().size(), 1u);
    desk->advance(1ms);
    ASSERT_EQ(startedGuardians().size(), 2u);
    EXPECT_NE(startedGuardians().back(), first);
    EXPECT_EQ(shell->guardian->pid(), startedGuardians().back());
    EXPECT_EQ(shellLogged("감시 프로세스 " + std::to_string(first) + " 가 끝남: 다시 띄움"), 1);
}

TEST_F(Guardian, RestartsOfAWatchdogThatKeepsEndingAreBackedOffAndCapped) {
    shell->launchGuardian();
    // 1, 2, 4, 8, 16 and 30 seconds: each start waits twice as long as the one before, up to 30 s.
    const std::vector<std::chrono::milliseconds> waits{1s, 2s, 4s, 8s, 16s, 30s};
    // Each round ends a guardian as soon as it has started, so every end counts as quick. One
    // millisecond short of the wait there is no new start; at the wait there is exactly one.
    for (std::size_t i = 0; i < waits.size(); ++i) {
        launchAndEnd();
        desk->advance(waits[i] - 1ms);
        EXPECT_EQ(startedGuardians().size(), i + 1) << "restart " << i + 1 << " too early";
        desk->advance(1ms);
        EXPECT_EQ(startedGuardians().size(), i + 2) << "restart " << i + 1;
    }
    // This is the seventh quick end in a row. Even ten minutes bring no start, and the give-up
    // line is logged once.
    launchAndEnd();
    desk->advance(10min);
    EXPECT_EQ(startedGuardians().size(), waits.size() + 1) << "no start after the cap";
    EXPECT_EQ(shellLogged(" 가 7번 잇달아 곧 끝남: 더 띄우지 않음"), 1) << "the seventh quick end in a row";
}

TEST_F(Guardian, AWatchdogThatEndsAfterEachLongRunIsAlwaysStartedAgainAfterOneSecond) {
    shell->launchGuardian();
    // With 70 s of running before each end, every end counts as long. The wait stays at 1 s
    // through 20 ends and the give-up line never appears.
    for (std::size_t i = 0; i < 20; ++i) {
        desk->advance(70s);
        launchAndEnd();
        desk->advance(999ms);
        EXPECT_EQ(startedGuardians().size(), i + 1) << "restart " << i + 1 << " too early";
        desk->advance(1ms);
        ASSERT_EQ(startedGuardians().size(), i + 2) << "restart " << i + 1;
    }
    EXPECT_EQ(shellLogged("잇달아 곧 끝남"), 0);
}

TEST_F(Guardian, OneLongRunBetweenQuickEndsStartsTheBackOffAndTheCountOver) {
    shell->launchGuardian();
    // 30 s after each end is enough for any wait up to the 30 s cap, so each end produces exactly
    // one new start.
    const auto quickEnds = [&](int count) {
        for (int i = 0; i < count; ++i) {
            launchAndEnd();
            desk->advance(30s);
        }
    };
    quickEnds(6);
    ASSERT_EQ(startedGuardians().size(), 7u);
    // The guardian started by the sixth restart now runs a further 60 s, which counts as a long
    // run and resets the count.
    desk->advance(60s);
    launchAndEnd();
    desk->advance(1s);
    EXPECT_EQ(startedGuardians().size(), 8u) << "a long run is followed by the shortest wait";
    // Six quick ends after the reset reach 14 starts without giving up. The seventh one then stops
    // restarts.
    quickEnds(6);
    EXPECT_EQ(startedGuardians().size(), 14u) << "six quick ends after a long run are not yet too many";
    EXPECT_EQ(shellLogged("잇달아 곧 끝남"), 0);
    launchAndEnd();
    desk->advance(10min);
    EXPECT_EQ(startedGuardians().size(), 14u);
    EXPECT_EQ(shellLogged(" 가 7번 잇달아 곧 끝남: 더 띄우지 않음"), 1);
}

TEST_F(Guardian, AWatchdogThatRanForAWhileRestartsAfterOneSecondAgain) {
    shell->launchGuardian();
    // After three quick ends the next wait would be 8 s. Five minutes of running bring it back to
    // 1 s.
    for (int i = 0; i < 3; ++i) {
        launchAndEnd();
        desk->advance(10s);
    }
    ASSERT_EQ(startedGuardians().size(), 4u);
    desk->advance(5min);
    launchAndEnd();
    desk->advance(1s);
    EXPECT_EQ(startedGuardians().size(), 5u);
}

TEST_F(Guardian, NoRestartWhileQuittingOrForAWatchdogAlreadyReplaced) {
    // The second launch replaces the first guardian, so ending the first brings no restart. After
    // quit, ending the second brings none either.
    shell->launchGuardian();
    shell->launchGuardian();
    const auto pids = startedGuardians();
    desk->services().endProgram(pids[0]);
    desk->advance(2s);
    EXPECT_EQ(startedGuardians().size(), 2u) << "the replaced one";

    shell->quit();
    desk->services().endProgram(pids[1]);
    desk->advance(2s);
    EXPECT_EQ(startedGuardians().size(), 2u) << "quitting";
}

TEST_F(Guardian, EveryStartChecksTheSignature) {
    struct Case {
        const char* story;
        std::optional<platform::signing::SigningInfo> own;
        platform::sim::ProgramSpec program;
        std::string line;
    };
    const std::vector<Case> cases{
        {"own signing unreadable", std::nullopt, {}, "본체 서명 정보를 못 읽어 감시 프로세스를 띄우지 않음"},
        {"the watchdog's signing unreadable",
         platform::signing::SigningInfo{},
         {.signing = std::nullopt},
         "감시 프로세스의 서명 정보를 못 읽어 띄우지 않음"},
        {"another team's watchdog",
         platform::signing::SigningInfo{.teamIdentifier = "TEAM1"},
         {.signing = platform::signing::SigningInfo{.teamIdentifier = "TEAM2"}},
         "감시 프로세스의 서명이 맞지 않아 띄우지 않음 (팀 TEAM1)"},
        {"a start that fails",
         platform::signing::SigningInfo{},
         {.cannotStart = "busy"},
         "감시 프로세스를 못 띄움 busy"},
    };
    for (const auto& c : cases) {
        // remake(false) gives each case a fresh shell. Each case must leave no new start, no
        // guardian and exactly one matching log line.
        remake(false);
        desk->services().setOwnSigning(c.own);
        desk->services().setProgram(app::AppShell::guardianExecutable(), c.program);
        const auto before = startedGuardians().size();
        shell->launchGuardian();
        EXPECT_EQ(startedGuardians().size(), before) << c.story;
        EXPECT_FALSE(shell->guardian) << c.story;
        EXPECT_EQ(shellLogged(c.line), 1) << c.story;
    }
}

TEST_F(Guardian, AWatchdogReplacedByOneThatFailsItsCheckIsNotStartedAgain) {
    shell->launchGuardian();
    // The replacement executable's signing cannot be read, so the restart due after 1 s is refused
    // and only the first start is counted.
    desk->services().setProgram(app::AppShell::guardianExecutable(), {.signing = std::nullopt});
    launchAndEnd();
    desk->advance(2s);
    EXPECT_EQ(startedGuardians().size(), 1u);
    EXPECT_EQ(shellLogged("감시 프로세스의 서명 정보를 못 읽어 띄우지 않음"), 1);
}

TEST(GuardianRequirement, NamesTheIdentifierAndTheTeam) {
    // The requirement text combines the anchor, the identifier and the team given as the
    // certificate's OU.
    EXPECT_EQ(app::guardianRequirement("AB12CD34EF"),
              "anchor apple generic and identifier \"kr.halvory.corvane.guardian\" and certificate "
              "leaf[subject.OU] = \"AB12CD34EF\"");
    EXPECT_EQ(app::signingRequirement(app::appIdentifier, "T"),
              "anchor apple generic and identifier \"kr.halvory.corvane\" and certificate leaf[subject.OU] = "
              "\"T\"");
}

} // namespace
