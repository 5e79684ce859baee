// Installing applications, launching them by bundle identifier and opening documents with them through
// `corvane-desk ctl`, as a script prepares what Corvane's saved groups reopen.
#include "DeskFixture.h"

#include "desk/Ctl.h"
#include "platform/desk/Socket.h"

namespace corvane::test {
namespace {

using corvane::Rect;
using namespace std::chrono_literals;
using DeskControlLaunchTest = DeskFixture;

// The windows of the application, front to back, as "title|document".
std::vector<std::string> windowsOf(const platform::sim::Desktop& desk, platform::Pid pid) {
    // Walks the desk's window order front to back and keeps only the windows of `pid`. A window
    // without a document gives "title|", so an empty document and no document read the same.
    std::vector<std::string> out;
    for (const auto number : desk.windowOrder()) {
        const auto w = desk.window(number);
        if (w.pid == pid) {
            out.push_back(w.title + "|" + w.document.value_or(""));
        }
    }
    return out;
}

// The launch and open-document commands print the pid as text. std::stol skips leading whitespace
// and stops at the first non-digit, so a trailing newline does no harm. Output with no number
// throws, which fails the test.
platform::Pid pidFrom(const std::string& out) {
    return static_cast<platform::Pid>(std::stol(out));
}

// install-app records the application, and each launch-window adds a window it opens at every
// launch. The later window ends up in front, so the expected order is Letter before Inbox.
TEST_F(DeskControlLaunchTest, ALaunchedApplicationOpensItsWindowsAndAgainAfterItQuit) {
    ASSERT_EQ(ctl({"install-app", "com.example.mail", "--name", "Mail"}), desk::ctlOk);
    ASSERT_EQ(ctl({"launch-window", "com.example.mail", "--title", "Inbox", "--frame", "10,40,600,400"}),
              desk::ctlOk);
    ASSERT_EQ(ctl({"launch-window", "com.example.mail", "--title", "Letter", "--document",
                   "/Users/me/letter.eml", "--min-size", "300,200"}),
              desk::ctlOk);
    // The client side sees an application installed where the desk says.
    auto client = connectClient();
    // With --name and no --path, the expected install path is built from the name: "Mail" gives
    // /Applications/Mail.app.
    EXPECT_EQ(client->wsURLForApplication("com.example.mail"), "/Applications/Mail.app");

    std::string out;
    ASSERT_EQ(ctl({"launch", "com.example.mail"}, &out), desk::ctlOk);
    const platform::Pid pid = pidFrom(out);
    // Asserted, not expected: the next lines dereference the application, so a missing one must
    // stop the test here.
    ASSERT_TRUE(desk->app(pid));
    EXPECT_EQ(desk->app(pid)->bundleID, "com.example.mail");
    EXPECT_EQ(desk->app(pid)->localizedName, "Mail");
    // Without a delay the windows are there when the command answers.
    EXPECT_EQ(windowsOf(*desk, pid), (std::vector<std::string>{"Letter|/Users/me/letter.eml", "Inbox|"}));
    // The two Mail windows are at the very front, so index 1 of the whole desk's order is Inbox,
    // the window placed with --frame.
    const auto inbox = desk->windowOrder()[1];
    EXPECT_EQ(desk->window(inbox).frame, Rect(10, 40, 600, 400));

    // A running application is answered and opens nothing more.
    ASSERT_EQ(ctl({"launch", "com.example.mail"}, &out), desk::ctlOk);
    // Launching a running application answers with its existing pid instead of starting a second
    // process.
    EXPECT_EQ(pidFrom(out), pid);
    EXPECT_EQ(windowsOf(*desk, pid).size(), 2u);

    // After the quit, a new launch gets a new pid, yet the same two windows reopen. The window
    // list belongs to the installation, not to the process that quit.
    ASSERT_EQ(ctl({"quit", std::to_string(pid)}), desk::ctlOk);
    ASSERT_EQ(ctl({"launch", "com.example.mail"}, &out), desk::ctlOk);
    EXPECT_NE(pidFrom(out), pid);
    EXPECT_EQ(windowsOf(*desk, pidFrom(out)),
              (std::vector<std::string>{"Letter|/Users/me/letter.eml", "Inbox|"}));
}

// --delay is in milliseconds. 60000 ms shows up below as 60s in the first half of the
// launchWindows pair, whose second half is the window list.
TEST_F(DeskControlLaunchTest, TheWindowsOfASlowApplicationWaitForItsDelay) {
    ASSERT_EQ(ctl({"install-app", "com.example.slow", "--delay", "60000"}), desk::ctlOk);
    ASSERT_EQ(ctl({"launch-window", "com.example.slow", "--title", "Later"}), desk::ctlOk);
    std::string out;
    ASSERT_EQ(ctl({"launch", "com.example.slow"}, &out), desk::ctlOk);
    const platform::Pid pid = pidFrom(out);
    // Only the windows wait for the delay; the application itself is running and not terminated.
    EXPECT_FALSE(desk->app(pid)->terminated) << "the application runs at once";
    EXPECT_EQ(windowsOf(*desk, pid), std::vector<std::string>{}) << "its windows come after a minute";
    EXPECT_EQ(desk->launchWindows("com.example.slow").first, 60s);

    // Installing again starts afresh.
    ASSERT_EQ(ctl({"install-app", "com.example.slow", "--path", "/opt/Slow.app"}), desk::ctlOk);
    // Reinstalling the same bundle identifier resets the delay to 0 and empties the window list.
    // It keeps only what the new install-app gave, here the path /opt/Slow.app.
    EXPECT_EQ(desk->launchWindows("com.example.slow").first, 0s);
    EXPECT_TRUE(desk->launchWindows("com.example.slow").second.empty());
    EXPECT_EQ(desk->wsURLForApplication("com.example.slow"), "/opt/Slow.app");
}

// The editor is not running, so opening a document launches it. Its launch window Untitled opens,
// and the document's window, titled by the file name, comes in front of it.
TEST_F(DeskControlLaunchTest, OpensADocumentWithAnApplicationLaunchingItIfNeeded) {
    ASSERT_EQ(ctl({"install-app", "com.example.editor", "--name", "Editor"}), desk::ctlOk);
    ASSERT_EQ(ctl({"launch-window", "com.example.editor", "--title", "Untitled"}), desk::ctlOk);
    std::string out;
    ASSERT_EQ(ctl({"open-document", "/Users/me/Report.txt", "com.example.editor"}, &out), desk::ctlOk);
    const platform::Pid pid = pidFrom(out);
    EXPECT_EQ(windowsOf(*desk, pid),
              (std::vector<std::string>{"Report.txt|/Users/me/Report.txt", "Untitled|"}));

    // The second document goes to the same process and becomes a third window, in front.
    ASSERT_EQ(ctl({"open-document", "/Users/me/Plan.txt", "com.example.editor"}, &out), desk::ctlOk);
    EXPECT_EQ(pidFrom(out), pid) << "the running application opens it";
    EXPECT_EQ(windowsOf(*desk, pid).front(), "Plan.txt|/Users/me/Plan.txt");
    EXPECT_EQ(windowsOf(*desk, pid).size(), 3u);

    // A running application of the scene opens documents too, installed or not.
    ASSERT_EQ(ctl({"open-document", "/Users/me/list.txt", "com.example.notes"}, &out), desk::ctlOk);
    // 501 is Notes from the fixture scene. It was never installed with install-app, yet it opens
    // the document and answers with its own pid.
    EXPECT_EQ(pidFrom(out), 501);
    EXPECT_EQ(windowsOf(*desk, 501).front(), "list.txt|/Users/me/list.txt");
}

// Each refused command must give ctlFailed with an error containing the listed text. For example,
// "/" plus 1024 letters is 1025 bytes, one past the limit, and 256 letters is one past 255.
TEST_F(DeskControlLaunchTest, WhatCannotBeInstalledOrLaunchedIsRefusedAndNothingChanges) {
    ASSERT_EQ(ctl({"install-app", "com.example.mail", "--name", "Mail"}), desk::ctlOk);
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused{
        {{"launch", "com.example.none"}, "The application \"com.example.none\" could not be found."},
        {{"open-document", "/Users/me/a.txt", "com.example.none"}, "could not be found"},
        {{"open-document", "Users/me/a.txt", "com.example.mail"}, "a document's path is an absolute path"},
        {{"open-document", "/" + std::string(1024, 'a'), "com.example.mail"}, "at most 1024 bytes"},
        {{"install-app", "com.example/evil"}, "a bundle identifier is 1 to 255 letters"},
        {{"install-app", std::string(256, 'a')}, "a bundle identifier is 1 to 255 letters"},
        {{"launch", ""}, "a bundle identifier is 1 to 255 letters"},
        {{"install-app", "com.example.other", "--delay", "60001"}, "\"delayMs\" is 0 to 60000"},
        {{"install-app", "com.example.other", "--delay", "-1"}, "\"delayMs\" is 0 to 60000"},
        {{"install-app", "com.example.other", "--path", "Other.app"}, "an application's path is an absolute"},
        {{"install-app", "com.example.other", "--name", "../../etc"}, "without a slash"},
        {{"install-app", "com.example.other", "--name", ""}, "without a slash"},
        {{"install-app", "com.example.other", "--policy", "odd"}, "unknown activation policy \"odd\""},
        {{"install-app", "com.example.other", "--path", "/Applications/Mail.app"},
         "the path /Applications/Mail.app is taken by com.example.mail"},
        {{"launch-window", "com.example.none", "--title", "X"}, "no installed application com.example.none"},
    };
    // EXPECT rather than ASSERT, so that one wrong case does not hide the ones after it.
    for (const auto& [args, reason] : refused) {
        std::string err;
        EXPECT_EQ(ctl(args, nullptr, &err), desk::ctlFailed) << ::testing::PrintToString(args);
        EXPECT_NE(err.find(reason), std::string::npos) << err;
    }
    // A window of a number or Space of its own could clash with what exists by the time it opens.
    auto socket = platform::desk::LineSocket::connect(socketPath);
    // A raw request on the socket reaches the desk's own check. ctl refuses --number on
    // launch-window as a usage error before sending anything.
    ASSERT_TRUE(
        socket->writeLine(R"({"op": "addLaunchWindow", "bundleID": "com.example.mail", "number": 101})"));
    std::string answer;
    // The answer is read as one line of at most maxAnswerBytes; Read::line means a whole line
    // arrived.
    ASSERT_EQ(socket->readLine(answer, platform::desk::maxAnswerBytes),
              platform::desk::LineSocket::Read::line);
    EXPECT_NE(answer.find("a launched window takes the next free number"), std::string::npos) << answer;

    // After every refusal, only Mail is installed, at its first path, with no launch windows, and
    // only the scene's two applications run.
    const auto installed = desk->installedApps();
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].bundlePath, "/Applications/Mail.app");
    EXPECT_TRUE(desk->launchWindows("com.example.mail").second.empty());
    EXPECT_EQ(desk->wsRunningApplications().size(), 2u) << "nothing was launched";
}

// Sixty-four launch windows are accepted. The sixty-fifth fails and leaves the list at 64.
TEST_F(DeskControlLaunchTest, AnApplicationOpensAtMostSixtyFourWindowsAtLaunch) {
    ASSERT_EQ(ctl({"install-app", "com.example.many"}), desk::ctlOk);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(ctl({"launch-window", "com.example.many"}), desk::ctlOk) << i;
    }
    std::string err;
    EXPECT_EQ(ctl({"launch-window", "com.example.many"}, nullptr, &err), desk::ctlFailed);
    EXPECT_NE(err.find("com.example.many opens 64 windows already"), std::string::npos) << err;
    EXPECT_EQ(desk->launchWindows("com.example.many").second.size(), 64u);
}

// Missing or extra arguments, a delay that is not a number, and --number or --space on
// launch-window all give ctlUsage and the usage text, not ctlFailed.
TEST_F(DeskControlLaunchTest, WrongCommandLinesGiveTheUsage) {
    const std::vector<std::vector<std::string>> wrong{{"install-app"},
                                                      {"install-app", "a", "b"},
                                                      {"install-app", "com.example.x", "--delay", "soon"},
                                                      {"launch-window", "com.example.x", "--number", "5"},
                                                      {"launch-window", "com.example.x", "--space", "2"},
                                                      {"launch"},
                                                      {"open-document", "/Users/me/a.txt"},
                                                      {"open-document", "/a", "com.example.x", "more"}};
    for (const auto& args : wrong) {
        std::string err;
        EXPECT_EQ(ctl(args, nullptr, &err), desk::ctlUsage) << ::testing::PrintToString(args);
        EXPECT_NE(err.find("usage: corvane-desk ctl"), std::string::npos);
    }
}

} // namespace
} // namespace corvane::test
