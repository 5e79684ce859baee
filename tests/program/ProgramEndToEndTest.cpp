// Corvane as a real program on a desk, with its real watchdog, driven through `corvane-desk ctl`.
#include "tools/scenario/DeskRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvane::tools::Child;
using corvane::tools::DeskRun;
using corvane::tools::eventually;
using nlohmann::json;

// Upper bound for every polled condition and every process wait in these tests.
constexpr auto limit = 30s;

// Whether the process handles the signal itself (its bit in the caught mask the kernel reports).
bool catches(pid_t pid, int number) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            // The mask is hexadecimal and bit n - 1 stands for signal n, so for SIGTERM (15) bit
            // 14 is tested.
            const auto mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (number - 1)) & 1U;
        }
    }
    // An unreadable status file or a missing SigCgt line reads as not catching.
    return false;
}

class ProgramEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so pattern then names the new folder handed to
        // DeskRun.
        char pattern[] = "/tmp/corvane-program-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        run = std::make_unique<DeskRun>(CORVANE_DESK_BIN, CORVANE_BIN, fs::path(pattern));
        ASSERT_TRUE(run->startDesk());
        // Each window's starting frame is saved by window number, so that everyWindowBack can
        // compare against it later.
        for (const auto& w : run->windows()) {
            originals[w["number"]] = w["frame"];
        }
        app = run->startCorvane();
        // Setup waits for the app's status item and for the watchdog's start line in its log;
        // every test begins with both in place.
        ASSERT_TRUE(eventually([&] { return !run->statusItem(app->pid()).is_null(); }, limit))
            << "expected Corvane's status item in the menu bar\n"
            << corvane::tools::readText(run->folder / "corvane-1.out");
        ASSERT_TRUE(eventually([&] { return logged(" 감시 시작", run->guardianLog()); }, limit))
            << "expected the watchdog to watch Corvane";
    }
    void TearDown() override {
        // The app and the desk run are released first, then their folder is removed with any
        // errors ignored.
        app.reset();
        const auto folder = run->folder;
        run.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static bool logged(const std::string& text, const std::string& log) {
        return log.find(text) != std::string::npos;
    }
    bool shellLogged(const std::string& text) const { return logged(" 앱 " + text, run->corvaneLog()); }
    // Drags the front browser window onto the other one and lets go.
    void dragToGroup() {
        // Drags from (420, 92) to (1900, 312) in 12 steps, holding 700 ms before letting go; the
        // ctl command must exit with status 0.
        ASSERT_EQ(run->ctl({"drag", "420", "92", "1900", "312", "--steps", "12", "--hold", "700"}).status, 0);
    }
    int groupCount() const {
        const auto state = run->stateFile();
        // -1 stands for no state file or no groups array, so it never matches the counts of 0 or 1
        // that tests wait for.
        return state && (*state)["groups"].is_array() ? int((*state)["groups"].size()) : -1;
    }
    bool everyWindowBack() {
        const auto list = run->windows();
        return std::all_of(originals.begin(), originals.end(), [&](const auto& entry) {
            // Every saved window number must be in the current list with its saved frame
            // unchanged.
            return DeskRun::find(list, entry.first)["frame"] == entry.second;
        });
    }

    std::unique_ptr<DeskRun> run;
    std::unique_ptr<Child> app;
    std::map<int, json> originals;
};

TEST_F(ProgramEndToEnd, ASecondStartAsksTheFirstToShowItsWindowAndEndsWithStatusZero) {
    // The second instance must exit 0 and write its own exit line to corvane-2.out, while the
    // first shows its window and keeps running.
    auto second = run->startCorvane();
    EXPECT_EQ(second->wait(limit), 0) << "expected the second instance to end with status 0";
    EXPECT_TRUE(logged("이미 떠 있어 끝냄", corvane::tools::readText(run->folder / "corvane-2.out")));
    EXPECT_TRUE(eventually([&] { return shellLogged("다시 열기: 창을 보임"); }, limit))
        << "expected the first instance to show its window";
    EXPECT_TRUE(app->running());
}

TEST_F(ProgramEndToEnd, ASecondStartAfterTheLockFileWasDeletedStillEndsWithStatusZero) {
    const auto lockFile = run->dataFolder() / "corvane.lock";
    // With the lock file gone, the second start must still find the first instance, and the first
    // is expected to make the file again.
    ASSERT_TRUE(fs::remove(lockFile)) << "expected the running instance's lock file";
    auto second = run->startCorvane();
    EXPECT_EQ(second->wait(limit), 0) << "expected the second start to end as a second instance";
    EXPECT_TRUE(logged("이미 떠 있어 끝냄", corvane::tools::readText(run->folder / "corvane-2.out")));
    EXPECT_TRUE(eventually([&] { return shellLogged("다시 열기: 창을 보임"); }, limit))
        << "expected the first instance to show its window";
    EXPECT_TRUE(fs::exists(lockFile)) << "expected the running instance to make its lock file again";
    EXPECT_TRUE(app->running());

    // Deleting it once more checks that the running instance restores the file by itself, with no
    // other start prompting it.
    fs::remove(lockFile);
    ASSERT_TRUE(eventually([&] { return fs::exists(lockFile); }, limit))
        << "expected the lock file back without a second start";
    auto third = run->startCorvane();
    EXPECT_EQ(third->wait(limit), 0) << "expected the third start to end as a second instance too";
}

TEST_F(ProgramEndToEnd, TerminatingWhileTheStartWaitsForTheDeskQuitsWithStatusZero) {
    // The first instance is ended cleanly, so the next start runs alone.
    app->signal(SIGTERM);
    ASSERT_EQ(app->wait(limit), 0);
    // The desk stops answering, so the next start is held at its first request, before it set anything up.
    run->deskProcess()->signal(SIGSTOP);
    auto starting = run->startCorvane();
    // Polls /proc for up to 5 s until the new process reports SIGTERM as caught. The signal is
    // sent either way and the desk resumed, so the start can go on to quit.
    const bool caught = eventually([&] { return catches(starting->pid(), SIGTERM); }, 5s);
    starting->signal(SIGTERM);
    run->deskProcess()->signal(SIGCONT);
    EXPECT_TRUE(caught) << "expected the termination signal handled from the program's first step";
    EXPECT_EQ(starting->wait(limit), 0) << "expected a start terminated early to quit in order";
}

TEST_F(ProgramEndToEnd, AStartOnAnotherDeskDoesNotWaitForThisDesksWatchdog) {
    // A second desk with a temporary folder of its own; the app started there must get its own
    // watchdog.
    char pattern[] = "/tmp/corvane-program-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    auto another = std::make_unique<DeskRun>(CORVANE_DESK_BIN, CORVANE_BIN, fs::path(pattern));
    ASSERT_TRUE(another->startDesk());
    auto second = another->startCorvane();
    ASSERT_TRUE(eventually([&] { return logged(" 앱 감시 프로세스 pid ", another->corvaneLog()); }, limit))
        << "expected a watchdog of its own";
    // The wait for older watchdogs would end after 6 s and name the ones still there.
    std::this_thread::sleep_for(7s);
    // The line that the wait would write after timing out must be absent from this desk's log.
    EXPECT_FALSE(logged("옛 감시 프로세스", another->corvaneLog())) << another->corvaneLog();
    EXPECT_TRUE(second->running()) << "expected both to run, one on each desk";
    EXPECT_TRUE(app->running());
    // The app on the other desk is released before that desk, and its folder is removed last.
    second.reset();
    another.reset();
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}

TEST_F(ProgramEndToEnd, TerminatingQuitsWithEveryWindowBackAndAnEmptyStateFile) {
    // One group is formed first so that ending has something to undo. After the terminate command
    // the process exits 0, every window regains its saved frame, and the state file lists no
    // groups.
    dragToGroup();
    ASSERT_TRUE(eventually([&] { return groupCount() == 1; }, limit)) << "expected one group";
    ASSERT_EQ(run->ctl({"terminate", std::to_string(app->pid())}).status, 0);
    EXPECT_EQ(app->wait(limit), 0) << "expected Corvane to end with status 0";
    EXPECT_TRUE(eventually([&] { return everyWindowBack() && groupCount() == 0; }, limit))
        << "expected every window back and no group left in the state file";
}

TEST_F(ProgramEndToEnd, KillingCorvaneLeavesTheWatchdogToPutEveryWindowBack) {
    dragToGroup();
    ASSERT_TRUE(eventually([&] { return groupCount() == 1; }, limit)) << "expected one group";
    // SIGKILL gives the app no chance to run any handler, so restoring the frames falls to the
    // watchdog, whose log must show its restore line.
    app->signal(SIGKILL);
    app->wait(limit);
    EXPECT_TRUE(
        eventually([&] { return everyWindowBack() && logged("] 모두 되돌림", run->guardianLog()); }, limit))
        << "expected the watchdog to put every window back\n"
        << run->guardianLog();
}

TEST_F(ProgramEndToEnd, KillingTheWatchdogStartsAnother) {
    // Watchdogs from other runs may be alive too; only a pid named in this run's guardian log
    // counts as ours.
    const auto before = DeskRun::processesNamed("CorvaneGuardian");
    std::vector<pid_t> ours;
    for (const auto pid : before) {
        if (logged("[guardian " + std::to_string(pid) + "]", run->guardianLog())) {
            ours.push_back(pid);
        }
    }
    ASSERT_EQ(ours.size(), 1u) << "expected one watchdog of this run";
    ::kill(ours[0], SIGKILL);
    EXPECT_TRUE(eventually(
        [&] { return shellLogged("감시 프로세스 " + std::to_string(ours[0]) + " 가 끝남: 다시 띄움"); },
        limit))
        << "expected Corvane to notice the end";
    EXPECT_TRUE(eventually(
        [&] {
            // A new watchdog shows as a second start line: the last occurrence lies after the
            // first, and the log holds at least two lines.
            const auto log = run->guardianLog();
            return std::count_if(log.begin(), log.end(), [](char c) { return c == '\n'; }) >= 2 &&
                   log.rfind(" 감시 시작") > log.find(" 감시 시작");
        },
        limit))
        << "expected a new watchdog to watch Corvane\n"
        << run->guardianLog();
}

TEST_F(ProgramEndToEnd, RevokingThePermissionStopsInputAndGrantingItStartsItAgain) {
    ASSERT_EQ(run->ctl({"trust", "revoke"}).status, 0);
    // Coming back to the session checks the permission at once, without the periodic check's wait.
    ASSERT_EQ(run->ctl({"notify", "sessionDidBecomeActive"}).status, 0);
    ASSERT_TRUE(eventually([&] { return shellLogged("권한이 꺼짐"); }, limit)) << "expected input to stop";
    dragToGroup();
    // With input stopped there is no event to wait for, so a fixed pause gives the drag time to
    // have any effect.
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(groupCount(), 1) << "expected no grouping without the permission";

    ASSERT_EQ(run->ctl({"trust", "grant"}).status, 0);
    ASSERT_EQ(run->ctl({"notify", "sessionDidBecomeActive"}).status, 0);
    ASSERT_TRUE(eventually([&] { return shellLogged("권한이 돌아옴: 다시 켬"); }, limit))
        << "expected input again";
    // Window 201 is given the frame 120, 80, 1000 x 700 before the drag; this command's status is
    // not checked.
    run->ctl({"set-frame", "201", "120", "80", "1000", "700"});
    dragToGroup();
    EXPECT_TRUE(eventually([&] { return groupCount() == 1; }, limit)) << "expected grouping to work again";
}

TEST_F(ProgramEndToEnd, SleepWakeAndPowerOffKeepCorvaneRunning) {
    dragToGroup();
    ASSERT_TRUE(eventually([&] { return groupCount() == 1; }, limit));
    // After the wake notification, and a short pause, the app must still be running and keep its
    // one group.
    ASSERT_EQ(run->ctl({"notify", "didWake"}).status, 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(app->running()) << "expected Corvane to run on after a wake";
    EXPECT_EQ(groupCount(), 1) << "expected the group to stay after a wake";

    // Power-off makes the app log its restore line but not exit on its own.
    ASSERT_EQ(run->ctl({"notify", "willPowerOff"}).status, 0);
    EXPECT_TRUE(eventually([&] { return shellLogged("로그아웃 · 재시동 · 끄기: 창을 원래대로"); }, limit))
        << "expected the power-off line";
    EXPECT_TRUE(app->running()) << "expected Corvane to wait for the system's terminate";
}

} // namespace
