/*
 * Exercises spawnChild against real programs under /bin: each test launches a shell or sleep, then
 * checks what comes back through the returned handle and through the exit handler. The handler may
 * run on another thread, so the tests observe it through promises or an atomic counter. A launch
 * that cannot start is expected to give no process, a non-empty error text and a handler that
 * never runs. Every wait is capped by bound so that a lost exit fails the test instead of hanging
 * it.
 */
#include "platform/system/ChildProcess.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>

using namespace platform::system;
using namespace std::chrono_literals;

namespace {

// Real programs end in real time; each wait is bounded so that a fault fails the test instead of hanging it.
constexpr auto bound = 10s;

// Builds a /bin/sh -c launch; the "sh" after the script becomes $0, so the extra arguments in more
// start at $1. For example shell("x", {"a"}) gives the arguments -c x sh a, and the script sees $1
// as a.
LaunchSpec shell(std::string script, std::vector<std::string> more = {}) {
    LaunchSpec spec{
        .executable = "/bin/sh", .arguments = {"-c", std::move(script), "sh"}, .followLinks = true};
    spec.arguments.insert(spec.arguments.end(), more.begin(), more.end());
    return spec;
}

TEST(ChildProcessTest, AProgramStartedIsSeenToExitWithItsStatus) {
    std::promise<std::pair<int, ExitStatus>> ended;
    // The handler also receives the pid, so the test can check that it refers to the same child as
    // the returned handle.
    auto launched = spawnChild(shell("exit 3"), [&](int pid, ExitStatus status) {
        ended.set_value({pid, status});
    });
    // The error is only streamed when the assertion fails, that is, when there is no process.
    ASSERT_TRUE(launched.process) << *launched.error;
    EXPECT_FALSE(launched.error);
    auto seen = ended.get_future();
    ASSERT_EQ(seen.wait_for(bound), std::future_status::ready);
    const auto [pid, status] = seen.get();
    EXPECT_EQ(pid, launched.process->pid());
    EXPECT_EQ(status, (ExitStatus{.code = 3}));
    // The handler has already fired, so waitUntilExit and exitStatus are expected to hand back
    // that same status.
    EXPECT_EQ(launched.process->waitUntilExit(), status);
    EXPECT_EQ(launched.process->exitStatus(), status);
}

TEST(ChildProcessTest, WaitingForTheExitAndTheHandlerBothSeeItOnce) {
    std::atomic<int> calls{0};
    auto launched = spawnChild(shell("exit 0"), [&](int, ExitStatus) { ++calls; });
    ASSERT_TRUE(launched.process);
    EXPECT_TRUE(launched.process->waitUntilExit().succeeded());
    // Polls because the handler may run after waitUntilExit returns; the extra 20ms sleep then
    // gives a second, unwanted call time to show up in calls.
    const auto until = std::chrono::steady_clock::now() + bound;
    while (calls == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls, 1);
}

TEST(ChildProcessTest, ArgumentsArriveExactly) {
    corvane::test::TempHome home;
    const auto out = home.path() / "args";
    auto launched =
        spawnChild(shell(R"(printf '%s|' "$@" > "$1.out")", {out.string(), "a b", "", "한글 \"q\""}), {});
    ASSERT_TRUE(launched.process);
    EXPECT_TRUE(launched.process->waitUntilExit().succeeded());
    EXPECT_EQ(corvane::test::readFile(out.string() + ".out"), out.string() + "|a b||한글 \"q\"|");
}

TEST(ChildProcessTest, TheProgramEndsOnSigtermEvenWhenThisProcessIgnoresIt) {
    std::promise<ExitStatus> ended;
    // An ignored signal stays ignored across exec, so this disposition would reach the child
    // unless spawnChild resets it; the previous handler is restored right after the launch.
    const auto previous = std::signal(SIGTERM, SIG_IGN);
    auto launched = spawnChild({.executable = "/bin/sleep", .arguments = {"30"}, .followLinks = true},
                               [&](int, ExitStatus status) { ended.set_value(status); });
    std::signal(SIGTERM, previous);
    ASSERT_TRUE(launched.process) << *launched.error;
    ::kill(launched.process->pid(), SIGTERM);
    auto seen = ended.get_future();
    // On timeout the child is killed so that a 30-second sleep does not outlive the test.
    if (seen.wait_for(bound) != std::future_status::ready) {
        ::kill(launched.process->pid(), SIGKILL);
        FAIL() << "the program ignored SIGTERM";
    }
    // An ExitStatus with only signal set means death by that signal, with no exit code.
    EXPECT_EQ(seen.get(), (ExitStatus{.signal = SIGTERM}));
}

TEST(ChildProcessTest, ADetachedProgramLeadsASessionOfItsOwn) {
    auto launched = spawnChild(
        {.executable = "/bin/sleep", .arguments = {"30"}, .followLinks = true, .detached = true}, {});
    ASSERT_TRUE(launched.process);
    // getsid equal to the pid means the child leads its own session.
    const int pid = launched.process->pid();
    // The session is set before the program runs, so it is there as soon as the start returned.
    EXPECT_EQ(::getsid(pid), pid);
    ::kill(pid, SIGKILL);
    EXPECT_EQ(launched.process->waitUntilExit().signal, SIGKILL);
}

TEST(ChildProcessTest, ProgramsThatCannotStartAreRefusedWithAReason) {
    corvane::test::TempHome home;
    const auto plain = home.path() / "plain";
    corvane::test::writeFile(plain, "#!/bin/sh\nexit 0\n");
    const auto link = home.path() / "link";
    std::filesystem::create_symlink("/bin/true", link);
    const auto broken = home.path() / "broken";
    corvane::test::writeFile(broken, "not a program");
    // owner_all makes the file executable, so its refusal comes from exec finding no runnable
    // format rather than from permissions.
    std::filesystem::permissions(broken, std::filesystem::perms::owner_all);

    // The link case is refused only because followLinks is left unset; the call after the loop
    // starts the same link with it set.
    const struct {
        const char* what;
        LaunchSpec spec;
    } cases[] = {
        {"missing", {.executable = home.path() / "CorvaneGuardian"}},
        {"relative", {.executable = "bin/true"}},
        {"a folder", {.executable = home.path()}},
        {"not executable", {.executable = plain}},
        {"a link where a program is expected", {.executable = link}},
        {"no format the kernel can run", {.executable = broken}},
    };
    for (const auto& c : cases) {
        bool ran = false;
        const auto launched = spawnChild(c.spec, [&](int, ExitStatus) { ran = true; });
        EXPECT_FALSE(launched.process) << c.what;
        ASSERT_TRUE(launched.error) << c.what;
        EXPECT_FALSE(launched.error->empty()) << c.what;
        EXPECT_FALSE(ran) << c.what;
    }
    // The same link is started when the caller asks for it.
    auto followed = spawnChild({.executable = link, .followLinks = true}, {});
    ASSERT_TRUE(followed.process);
    EXPECT_TRUE(followed.process->waitUntilExit().succeeded());
}

TEST(ChildProcessTest, ADroppedHandleStillSeesTheEnd) {
    std::promise<ExitStatus> ended;
    // The returned handle is dropped at once, yet the handler must still run with the exit code.
    spawnChild(shell("exit 7"), [&](int, ExitStatus status) { ended.set_value(status); });
    auto seen = ended.get_future();
    ASSERT_EQ(seen.wait_for(bound), std::future_status::ready);
    EXPECT_EQ(seen.get().code, 7);
}

} // namespace
