// The operating-system services that the desk serves to its clients: addresses opened, bundles and
// applications, the reopen and terminate requests, global hot keys, and the reopen notification kept to
// the sender's user.
#include "DeskFixture.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/system/HotKey.h"
#include "platform/system/Process.h"
#include "platform/workspace/Application.h"
#include "platform/workspace/Opening.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace corvane::test {
namespace {

namespace ws = platform::workspace;
namespace sys = platform::system;
using platform::desk::Json;

using DeskServicesTest = DeskFixture;

// A real program of that name, started with the environment given, ended when the test ends.
class NamedProgram {
public:
    // Passes "30" as the only argument and exactly the given entries as the whole environment, so
    // nothing is inherited from the test.
    NamedProgram(const std::filesystem::path& executable, std::vector<std::string> environment) {
        std::vector<std::string> args{executable.string(), "30"};
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        ::posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv.data(), envp.data());
    }
    // Kills and reaps the child so no process of that name outlives the test and distorts a later
    // count.
    ~NamedProgram() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Copying is deleted so two objects never kill and reap the same pid.
    NamedProgram(const NamedProgram&) = delete;
    NamedProgram& operator=(const NamedProgram&) = delete;
    pid_t pid = -1;
};

// Three processes share one name and differ only in CORVANE_DESK: this desk's socket, another
// socket, or none. processIDs must return only the first.
TEST_F(DeskServicesTest, ProgramsAreListedOnlyForTheDeskTheirEnvironmentNames) {
    const auto program = std::filesystem::path(folder) / "CorvaneGuardian";
    // A copy of /bin/sleep under the looked-for name, so the spawned process runs under that name.
    std::filesystem::copy_file("/bin/sleep", program);
    installClient();
    const NamedProgram mine(program, {"CORVANE_DESK=" + socketPath});
    const NamedProgram another(program, {"CORVANE_DESK=" + folder + "/another.sock"});
    const NamedProgram byDefault(program, {});
    ASSERT_GT(mine.pid, 0);
    EXPECT_EQ(sys::processIDs("CorvaneGuardian"), std::vector<int>{mine.pid});
}

TEST_F(DeskServicesTest, AddressesOpenedByAClientAreRecordedByTheDesk) {
    auto client = connectClient();
    EXPECT_TRUE(client->wsOpenURL("https://corvane.invalid/download?v=1.0&b=1&lang=en"));
    client->wsRevealInFileViewer({"/Applications/Corvane.app"});
    // The desk records the address text unchanged, query included, along with each list of paths
    // to reveal.
    EXPECT_EQ(desk->services().openedURLs(),
              std::vector<std::string>{"https://corvane.invalid/download?v=1.0&b=1&lang=en"});
    EXPECT_EQ(desk->services().revealed(),
              (std::vector<std::vector<std::string>>{{"/Applications/Corvane.app"}}));
    std::string out;
    // ctl's opened-urls command prints the recorded addresses and returns 0.
    EXPECT_EQ(ctl({"opened-urls"}, &out), 0);
    EXPECT_NE(out.find("https://corvane.invalid/download"), std::string::npos) << out;
}

TEST_F(DeskServicesTest, BundlesAndApplicationsAreTheDesks) {
    desk->addInstalledApp(
        {.bundleID = "com.example.notes", .name = "Notes", .bundlePath = "/Applications/Notes.app"});
    // A 0 ms delay with one Untitled window, so the launched application opens a window at once.
    desk->setLaunchWindows("com.example.notes", std::chrono::milliseconds(0), {{.title = "Untitled"}});
    auto client = connectClient();
    EXPECT_EQ(client->wsURLForApplication("com.example.notes"), "/Applications/Notes.app");
    // An unknown bundle identifier yields nullopt, not an empty path.
    EXPECT_EQ(client->wsURLForApplication("com.example.absent"), std::nullopt);
    EXPECT_EQ(client->wsDisplayName("/Applications/Notes.app"), "Notes");
    EXPECT_EQ(client->wsBundleIdentifier("/Applications/Notes.app"), "com.example.notes");
    EXPECT_TRUE(client->wsIsFilePackage("/Applications/Notes.app"));
    EXPECT_EQ(client->wsIconForFile("/Applications/Notes.app"),
              desk->wsIconForFile("/Applications/Notes.app"));

    std::optional<ws::LaunchResult> launched;
    client->wsOpenApplication(
        "/Applications/Notes.app", {.activates = false}, [&](const ws::LaunchResult& r) {
            // The completion runs on a queue of its own: the result goes to the main queue.
            platform::dispatch::async(platform::dispatch::mainQueue(), [&, r] { launched = r; });
        });
    // The completion's result arrives through the main queue, so the test waits on it there.
    ASSERT_TRUE(pumpUntil([&] { return launched.has_value(); }));
    ASSERT_TRUE(launched->application) << launched->error.value_or("");
    // The launched window is found by matching its pid against every window in the desk's order.
    EXPECT_TRUE(pumpUntil([&] {
        for (auto number : desk->windowOrder()) {
            if (desk->window(number).pid == launched->application->pid) {
                return true;
            }
        }
        return false;
    })) << "the launched application opens its window";
}

TEST_F(DeskServicesTest, TheDeskAsksAClientToReopenAndToTerminate) {
    auto client = connectClient();
    client->wsSetActivationPolicy(ws::ActivationPolicy::accessory);
    std::vector<std::string> asked;
    // Reopen returns false and terminate returns cancel. The test checks only that both questions
    // reach the client, in order.
    client->wsSetApplicationDelegate({.shouldHandleReopen =
                                          [&](bool visible) {
                                              asked.push_back(visible ? "reopen visible" : "reopen");
                                              return false;
                                          },
                                      .shouldTerminate =
                                          [&] {
                                              asked.push_back("terminate");
                                              return ws::TerminateReply::cancel;
                                          }});
    EXPECT_EQ(ctl({"reopen", std::to_string(clientPid)}), 0);
    EXPECT_EQ(ctl({"terminate", std::to_string(clientPid)}), 0);
    ASSERT_TRUE(pumpUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked, (std::vector<std::string>{"reopen", "terminate"}));
    // A pid with no registered client makes ctl fail.
    EXPECT_NE(ctl({"reopen", "99999"}), 0) << "no such client";
}

TEST_F(DeskServicesTest, HotKeysArePressedForTheirOwnerAndTakenForOthers) {
    auto client = connectClient();
    auto other = connectClient(4343, "Other");
    std::vector<std::uint32_t> pressed;
    client->sysInstallHotKeyHandler([&](const sys::HotKeyID& id) { pressed.push_back(id.id); });
    const std::uint32_t controlOption = sys::hotKeyControl | sys::hotKeyOption;
    // Key 3 with Control and Option, signature and id 1. A second client asking for the same key
    // and modifiers gets hotKeyTaken.
    const auto mine = client->sysRegisterHotKey(3, controlOption, {sys::fourCharCode("ZARN"), 1});
    ASSERT_EQ(mine.status, sys::hotKeyOK);
    EXPECT_EQ(other->sysRegisterHotKey(3, controlOption, {sys::fourCharCode("OTHR"), 9}).status,
              sys::hotKeyTaken);

    // Pressing through ctl reaches only the owner, whose handler sees id 1.
    EXPECT_EQ(ctl({"press-hot-key", "3", std::to_string(controlOption)}), 0);
    ASSERT_TRUE(pumpUntil([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, std::vector<std::uint32_t>{1});

    // The other client tries to release the owner's reference. The key must still be held, so the
    // press still succeeds.
    other->sysUnregisterHotKey(*mine.reference);
    EXPECT_TRUE(desk->services().pressHotKey(3, controlOption)) << "another client cannot let it go";
    client->close();
    // The desk ends the session when it sees the connection close.
    EXPECT_TRUE(pumpUntil([&] { return desk->services().registeredHotKeys() == 0; }))
        << "a client that has gone holds no hot key";
    // Once the owner is gone, the same key and modifiers are free for the other client.
    EXPECT_EQ(other->sysRegisterHotKey(3, controlOption, {sys::fourCharCode("OTHR"), 9}).status,
              sys::hotKeyOK);
}

TEST_F(DeskServicesTest, TheReopenNotificationOfAnotherUserIsRefused) {
    auto client = connectClient();
    std::vector<std::string> seen;
    client->wsAddDistributedObserver("kr.halvory.corvane.reopen",
                                     [&](const std::string& name) { seen.push_back(name); });
    // A request as another user would send it; the desk knows each connection's user from the socket.
    desk::DeskService::Peer stranger{.session = nullptr, .uid = ::getuid() + 1};
    const auto answer = service->handle(
        stranger, Json{{"op", "wsPostDistributedNotification"}, {"name", "kr.halvory.corvane.reopen"}});
    // The stranger's post still gets ok true, yet it must never reach the observer.
    EXPECT_TRUE(answer.at("ok").get<bool>());
    desk::DeskService::Peer same{.session = nullptr, .uid = ::getuid()};
    service->handle(same,
                    Json{{"op", "wsPostDistributedNotification"}, {"name", "kr.halvory.corvane.reopen"}});
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    // Waits 100 ms for a second delivery. None may come, so only the same-user post got through.
    EXPECT_FALSE(pumpUntil([&] { return seen.size() > 1; }, std::chrono::milliseconds(100)));
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace
} // namespace corvane::test
