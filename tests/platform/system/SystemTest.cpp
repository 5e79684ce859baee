/*
 * Tests FileLock, process lookup and boot time on the real system. Each fixture test gets its own
 * folder in the temp directory, named by pid and test name and removed afterwards. The FileLock
 * tests cover exclusivity between descriptors and across a move, refusing a link or a missing
 * folder, and taking back a deleted or replaced path while keeping the recorded note. The process
 * tests compare against the running test binary, a reaped child and process 1 when another user
 * owns it.
 */
#include "platform/system/System.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

using namespace platform::system;

namespace {

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pid and test name keep parallel runs and separate tests out of each other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("corvane-system-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};

TEST_F(SystemTest, FileLockIsExclusiveUntilReleased) {
    const auto path = dir / "corvane.lock";
    {
        auto first = FileLock::tryLock(path);
        EXPECT_EQ(first.outcome(), FileLock::Outcome::locked);
        auto second = FileLock::tryLock(path); // its own descriptor: another holder as far as flock goes
        EXPECT_EQ(second.outcome(), FileLock::Outcome::heldByOther);
        // The move hands the lock over; the moved-from handle must not release it, so a further
        // attempt still finds it held.
        auto moved = std::move(first);
        EXPECT_EQ(FileLock::tryLock(path).outcome(), FileLock::Outcome::heldByOther);
    }
    // Both handles have left scope, so the lock is free again.
    EXPECT_TRUE(FileLock::tryLock(path).held());
    // Other users must not be able to write the lock file.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_write,
              std::filesystem::perms::none);
}

TEST_F(SystemTest, ALockWhoseFileWasDeletedOrReplacedTakesItsPathBack) {
    const auto path = dir / "corvane.lock";
    auto lock = FileLock::tryLock(path);
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(lock.namesLockedFile(path));
    // This note is stored in the lock file and must survive takeBack.
    lock.record("4321");

    struct Case {
        const char* story;
        std::function<void()> loseIt;
    };
    const std::vector<Case> cases{
        {"deleted", [&] { std::filesystem::remove(path); }},
        {"replaced",
         [&] {
             std::ofstream(dir / "other") << "other";
             std::filesystem::rename(dir / "other", path);
         }},
    };
    for (const auto& c : cases) {
        c.loseIt();
        EXPECT_FALSE(lock.namesLockedFile(path)) << c.story;
        // takeBack puts the locked file back at the path, so a new tryLock must again see it held.
        ASSERT_TRUE(lock.takeBack(path)) << c.story;
        EXPECT_TRUE(lock.namesLockedFile(path)) << c.story;
        EXPECT_EQ(lock.contents(), "4321") << c.story << ": the holder's note goes along";
        EXPECT_EQ(FileLock::tryLock(path).outcome(), FileLock::Outcome::heldByOther) << c.story;
    }
    // Only the lock file remains in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file is left";
}

TEST_F(SystemTest, FileLockRefusesALinkAndAMissingFolder) {
    std::ofstream(dir / "target").put('x');
    std::filesystem::create_symlink(dir / "target", dir / "planted.lock");
    // A link at the lock path is refused rather than followed.
    EXPECT_EQ(FileLock::tryLock(dir / "planted.lock").outcome(), FileLock::Outcome::openFailed);
    EXPECT_EQ(FileLock::tryLock(dir / "missing" / "corvane.lock").outcome(), FileLock::Outcome::openFailed);
}

TEST(ProcessStateTest, TellsRunningGoneAndInvalid) {
    EXPECT_EQ(processState(::getpid()), ProcessState::running);
    EXPECT_EQ(processState(0), ProcessState::gone) << "0 would address the own process group";
    EXPECT_EQ(processState(-1), ProcessState::gone) << "-1 would address every process";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(processState(child), ProcessState::gone);
    EXPECT_FALSE(processExists(child));
    struct stat init {};
    // Only checked when not running as root and process 1 belongs to another user, where it exists
    // but cannot be signalled.
    if (::getuid() != 0 && ::stat("/proc/1", &init) == 0 && init.st_uid != ::getuid()) {
        EXPECT_EQ(processState(1), ProcessState::notPermitted) << "init belongs to another user";
        EXPECT_TRUE(processExists(1));
    }
}

TEST(ProcessListTest, FindsTheTestProcessByItsFullName) {
    const auto own = processName(::getpid());
    ASSERT_TRUE(own);
    // The full name is expected, not the truncated short name.
    EXPECT_EQ(*own, "platform_tests") << "longer than the kernel's 15-byte short name";
    EXPECT_TRUE(isProcess(::getpid(), "platform_tests"));
    // A prefix of the name does not match.
    EXPECT_FALSE(isProcess(::getpid(), "platform_test"));
    EXPECT_FALSE(isProcess(0, "platform_tests"));
    const auto pids = host::processIDs("platform_tests");
    EXPECT_NE(std::find(pids.begin(), pids.end(), ::getpid()), pids.end());
    // The ids come back sorted.
    EXPECT_TRUE(std::is_sorted(pids.begin(), pids.end()));
    EXPECT_TRUE(host::processIDs("no-such-process-name").empty());
    // Only this user's processes: the first process belongs to another user unless the tests run as it.
    const auto init = processName(1);
    struct stat owner {};
    if (init && ::stat("/proc/1", &owner) == 0 && owner.st_uid != ::getuid()) {
        const auto others = host::processIDs(*init);
        EXPECT_EQ(std::find(others.begin(), others.end(), 1), others.end());
    }
}

TEST(BootTimeTest, LiesInThePast) {
    const auto boot = bootTime();
    ASSERT_TRUE(boot);
    EXPECT_LT(*boot, std::chrono::system_clock::now());
    // A second read gives the same value.
    EXPECT_EQ(bootTime(), boot) << "stable between reads";
}

} // namespace
