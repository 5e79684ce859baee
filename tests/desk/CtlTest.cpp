// corvane-desk ctl against a desk served in process.
#include "DeskFixture.h"

#include "desk/Ctl.h"
#include "desk/CtlCommands.h"
#include "desk/Scene.h"
#include "platform/desk/Socket.h"

#include <cmath>

#include <QImage>
#include <QtGlobal>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

namespace corvane::test {
namespace {

using corvane::Rect;
using platform::desk::Json;
using CtlTest = DeskFixture;

// Parses with exceptions turned off, so malformed output gives a discarded value. The expectation
// then reports it together with the raw text instead of throwing out of the test.
Json parsed(const std::string& out) {
    Json j = Json::parse(out, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << out;
    return j;
}

TEST_F(CtlTest, ListsApplicationsAndWindowsFrontToBack) {
    std::string out;
    ASSERT_EQ(ctl({"list"}, &out), desk::ctlOk);
    const Json list = parsed(out);
    std::vector<std::int64_t> numbers;
    for (const auto& w : list.at("windows")) {
        numbers.push_back(w.at("number").get<std::int64_t>());
    }
    // Front to back: 101 and 102 of 501 ("Notes") come first, then 201 and 202 of 502. Ownership
    // is checked elsewhere in this file: 101 belongs to 501, and quitting 502 removes 201.
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{101, 102, 201, 202}));
    EXPECT_EQ(list.at("windows")[0].at("frame"),
              (Json{{"x", 100.0}, {"y", 100.0}, {"width", 600.0}, {"height", 400.0}}));
    // 202 sits on the second Space, so it is listed but not on screen; SwitchesSpaces relies on
    // the same starting layout.
    EXPECT_EQ(list.at("windows")[3].at("onScreen"), false);
    ASSERT_EQ(list.at("applications").size(), 2u);
    EXPECT_EQ(list.at("applications")[0].at("name"), "Notes");

    ASSERT_EQ(ctl({"list", "displays"}, &out), desk::ctlOk);
    // "displays" gives one entry per display, and the main one is expected to carry the two Spaces
    // the desk starts with.
    EXPECT_EQ(parsed(out)[0].at("spaces").size(), 2u);
}

TEST_F(CtlTest, MovesAndResizesAsTheApplicationWould) {
    // move keeps the size and resize keeps the origin, so each check builds on the previous frame.
    // 600 x 400 at 100,100 moves to 10,30, then shrinks to 350 x 250 in place.
    ASSERT_EQ(ctl({"move", "101", "10", "30"}), desk::ctlOk);
    EXPECT_EQ(desk->window(101).frame, Rect(10, 30, 600, 400));
    ASSERT_EQ(ctl({"resize", "101", "350", "250"}), desk::ctlOk);
    EXPECT_EQ(desk->window(101).frame, Rect(10, 30, 350, 250));
    ASSERT_EQ(ctl({"set-frame", "102", "1", "2", "300", "400"}), desk::ctlOk);
    EXPECT_EQ(desk->window(102).frame, Rect(1, 2, 300, 400));
}

TEST_F(CtlTest, AddsAndRemovesApplicationsAndWindows) {
    std::string out;
    // add-app prints the pid it registered followed by a newline, and the output is compared
    // literally.
    ASSERT_EQ(ctl({"add-app", "--pid", "700", "--name", "Editor", "--bundle-id", "com.example.editor"}, &out),
              desk::ctlOk);
    EXPECT_EQ(out, "700\n");
    ASSERT_EQ(
        ctl({"add-window", "700", "--title", "Draft", "--frame", "10,40,300,200", "--min-size", "100,100"},
            &out),
        desk::ctlOk);
    // add-window prints the new window's number; stoul reads the digits and stops at the newline.
    const auto number = static_cast<platform::cg::WindowNumber>(std::stoul(out));
    EXPECT_EQ(desk->window(number).title, "Draft");
    EXPECT_EQ(desk->window(number).frame, Rect(10, 40, 300, 200));
    // A newly added window comes in front of every other window.
    EXPECT_EQ(desk->windowOrder().front(), number);

    ASSERT_EQ(ctl({"remove-window", std::to_string(number)}), desk::ctlOk);
    EXPECT_FALSE(desk->hasWindow(number));
    // Quitting marks the application terminated and takes its windows off the desk, 201 among
    // them.
    ASSERT_EQ(ctl({"quit", "502"}), desk::ctlOk);
    EXPECT_TRUE(desk->app(502)->terminated);
    EXPECT_FALSE(desk->hasWindow(201));

    std::string err;
    // After the quit, 502 has no running application, so no window can be added to it.
    EXPECT_EQ(ctl({"add-window", "502"}, nullptr, &err), desk::ctlFailed);
    EXPECT_NE(err.find("no running application with pid 502"), std::string::npos) << err;
    EXPECT_EQ(ctl({"remove-window", "9999"}, nullptr, &err), desk::ctlFailed);
    EXPECT_NE(err.find("no window 9999"), std::string::npos) << err;
}

TEST_F(CtlTest, AWatchedApplicationQuitsWhenItsProcessEnds) {
    // The child blocks reading this pipe until the parent closes the write end. The read then hits
    // end of file and the child exits, which lets the test choose when the process ends.
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child closes its own copy of the write end first; otherwise the pipe would never reach
    // end of file.
    if (child == 0) {
        ::close(hold[1]);
        char byte;
        // No byte is ever sent. Only the return from the blocking read matters, so its value is
        // ignored.
        [[maybe_unused]] auto got = ::read(hold[0], &byte, 1);
        ::_exit(0);
    }
    ::close(hold[0]);
    // --watch makes the desk follow the real process, so the process ending, not a quit command,
    // must mark the application terminated.
    ASSERT_EQ(ctl({"add-app", "--pid", std::to_string(child), "--name", "Real", "--watch"}), desk::ctlOk);
    ASSERT_EQ(ctl({"add-window", std::to_string(child), "--title", "Real window"}), desk::ctlOk);
    EXPECT_FALSE(desk->app(child)->terminated);
    ::close(hold[1]); // the child ends
    // The desk notices the exit asynchronously, so events are pumped until the flag flips rather
    // than checked once.
    EXPECT_TRUE(pumpUntil([&] { return desk->app(child)->terminated; }));
    // The child is reaped afterwards so no zombie outlives the test.
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST_F(CtlTest, SwitchesSpaces) {
    const auto display = desk->cgMainDisplay();
    const auto spaces = desk->spaces(display);
    ASSERT_EQ(spaces.size(), 2u);
    EXPECT_FALSE(desk->window(202).onScreen);
    // Switching to the second Space puts its window 202 on screen and takes 101 of the first Space
    // off.
    ASSERT_EQ(ctl({"switch-space", std::to_string(spaces[1])}), desk::ctlOk);
    EXPECT_EQ(desk->currentSpace(display), spaces[1]);
    EXPECT_TRUE(desk->window(202).onScreen);
    EXPECT_FALSE(desk->window(101).onScreen);
    // 999 names no Space, so the switch fails.
    EXPECT_EQ(ctl({"switch-space", "999"}), desk::ctlFailed);
}

TEST_F(CtlTest, NumbersOutOfRangeAreRefusedNotCut) {
    // Each would name 101 or 501 if cut to 32 bits.
    for (const auto& args : std::vector<std::vector<std::string>>{{"remove-window", "4294967397"},
                                                                  {"add-app", "--pid", "4294967797"},
                                                                  {"quit", "4294967797"},
                                                                  {"move-to-space", "4294967397", "1"},
                                                                  {"add-window", "4294967797"}}) {
        // Worked: 4294967397 is 4294967296 + 101 and 4294967797 is 4294967296 + 501. Keeping only
        // the low 32 bits would therefore act on window 101 or application 501.
        std::string err;
        EXPECT_EQ(ctl(args, nullptr, &err), desk::ctlFailed) << ::testing::PrintToString(args);
        EXPECT_NE(err.find("integer out of range"), std::string::npos) << err;
    }
    // None of the commands touched the window or application its truncated number would have
    // named.
    EXPECT_TRUE(desk->hasWindow(101));
    EXPECT_EQ(desk->app(501)->localizedName, "Notes");
    EXPECT_FALSE(desk->app(501)->terminated);
}

TEST_F(CtlTest, DuplicatesAreRefusedNamingWhatIsTaken) {
    std::string err;
    // Adding a pid that is still running is refused with a message naming the holder; the holder's
    // name and bundle id stay as they were.
    EXPECT_EQ(ctl({"add-app", "--pid", "501", "--name", "Other"}, nullptr, &err), desk::ctlFailed);
    EXPECT_NE(err.find("pid 501 is taken by the running application \"Notes\""), std::string::npos) << err;
    EXPECT_EQ(desk->app(501)->localizedName, "Notes");
    EXPECT_EQ(desk->app(501)->bundleID, "com.example.notes");
    // --number asks for a specific window number. 101 already exists, so the request fails and 101
    // keeps its owner 501.
    EXPECT_EQ(ctl({"add-window", "502", "--number", "101"}, nullptr, &err), desk::ctlFailed);
    EXPECT_NE(err.find("window number 101 is taken"), std::string::npos) << err;
    EXPECT_EQ(desk->window(101).pid, 501);
    // A pid whose application has quit may start again.
    ASSERT_EQ(ctl({"quit", "502"}), desk::ctlOk);
    EXPECT_EQ(ctl({"add-app", "--pid", "502", "--name", "Browser"}), desk::ctlOk);
}

TEST_F(CtlTest, ImpossibleGeometryIsClampedOrRefused) {
    // As a window server would: a size is clamped to what the window allows (101 is at least 300 x 200).
    ASSERT_EQ(ctl({"set-frame", "101", "10", "20", "-50", "-60"}), desk::ctlOk);
    // Worked: -50 x -60 is below 101's minimum of 300 x 200, so both sides rise to that minimum
    // while the origin 10,20 is kept.
    EXPECT_EQ(desk->window(101).frame, Rect(10, 20, 300, 200));
    ASSERT_EQ(ctl({"resize", "102", "-5", "30"}), desk::ctlOk);
    // For 102 the negative width stops at zero while the height 30 is kept unchanged.
    EXPECT_EQ(desk->window(102).frame.size, (corvane::Size{0, 30}));
    std::string out;
    ASSERT_EQ(ctl({"add-window", "501", "--frame", "0,40,-300,-200", "--min-size", "100,50"}, &out),
              desk::ctlOk);
    // The negative size of the new window clamps to its given minimum 100,50; the origin 0,40
    // passes unchanged.
    EXPECT_EQ(desk->window(std::stoul(out)).frame, Rect(0, 40, 100, 50));
    // What cannot exist is refused.
    std::string err;
    // nan and inf are rejected as command-line errors (ctlUsage), not clamped.
    EXPECT_EQ(ctl({"resize", "101", "nan", "5"}, nullptr, &err), desk::ctlUsage);
    EXPECT_EQ(ctl({"move", "101", "inf", "5"}, nullptr, &err), desk::ctlUsage);
    EXPECT_EQ(ctl({"add-window", "501", "--space", "999"}, nullptr, &err), desk::ctlFailed);
    EXPECT_NE(err.find("no Space 999"), std::string::npos) << err;
    // Writes a raw request line to the desk's socket, bypassing ctl. 1e999 lies beyond the range
    // of a double, and the one-line answer, read up to maxAnswerBytes, must report the overflow.
    auto socket = platform::desk::LineSocket::connect(socketPath);
    ASSERT_TRUE(socket->writeLine(R"({"op": "setFrame", "number": 101, "size": [1e999, 5]})"));
    std::string answer;
    ASSERT_EQ(socket->readLine(answer, platform::desk::maxAnswerBytes),
              platform::desk::LineSocket::Read::line);
    EXPECT_NE(answer.find("number overflow"), std::string::npos) << answer;
    // The refused request leaves the frame set at the start of this test.
    EXPECT_EQ(desk->window(101).frame, Rect(10, 20, 300, 200));
}

TEST_F(CtlTest, FrameAndAlphaWritesOfClientsAreClampedToo) {
    auto client = connectClient();
    // The watchdog puts back a stored frame through accessibility and sees what the window allows.
    const auto window = desk->windowElement(101);
    // Through accessibility a negative size is accepted with success but stored clamped to 101's
    // minimum. Reading it back gives the clamped value.
    EXPECT_EQ(client->axSetAttribute(window, "AXSize", corvane::Size{-400, -300}), platform::ax::success);
    EXPECT_EQ(client->axCopyAttribute(window, "AXSize").value, platform::cf::Value(corvane::Size{300, 200}));
    EXPECT_EQ(desk->window(101).frame.size, (corvane::Size{300, 200}));
    // Non-finite sizes and positions are refused outright with illegalArgument rather than
    // clamped.
    EXPECT_EQ(desk->axSetAttribute(window, "AXSize", corvane::Size{NAN, 10}), platform::ax::illegalArgument);
    EXPECT_EQ(desk->axSetAttribute(window, "AXPosition", corvane::Point{INFINITY, 10}),
              platform::ax::illegalArgument);
    // A client's own window.
    const auto panel = client->cgCreateWindow(platform::cg::floatingWindowLevel, Rect{0, 0, -10, 20});
    // The client's window keeps its height of 20 while the width of -10 becomes 0; a later frame
    // write is clamped the same way.
    EXPECT_EQ(desk->window(panel).frame, Rect(0, 0, 0, 20));
    client->cgSetWindowFrame(panel, Rect{5, 5, 40, -1});
    EXPECT_EQ(desk->window(panel).frame, Rect(5, 5, 40, 0));
    // Alpha is clamped into 0 to 1: 7 becomes 1.0 and -3 becomes 0.0.
    client->cgSetWindowAlpha(panel, 7);
    EXPECT_EQ(desk->window(panel).alpha, 1.0);
    client->cgSetWindowAlpha(panel, -3);
    EXPECT_EQ(desk->window(panel).alpha, 0.0);
}

TEST_F(CtlTest, AddsSpacesUpToTheLimit) {
    const auto display = std::to_string(desk->cgMainDisplay());
    // Spaces are added one at a time until the main display holds maxSpacesPerDisplay. The next
    // add must fail, and the expected message assumes that limit is 16.
    while (desk->spaces(desk->cgMainDisplay()).size() < desk::maxSpacesPerDisplay) {
        ASSERT_EQ(ctl({"add-space", display}), desk::ctlOk);
    }
    std::string err;
    EXPECT_EQ(ctl({"add-space", display}, nullptr, &err), desk::ctlFailed);
    EXPECT_NE(err.find("has 16 Spaces already"), std::string::npos) << err;
}

TEST_F(CtlTest, AFailureInAnsweringFailsOnlyThatRequest) {
    // A title that is not UTF-8 cannot be written as JSON.
    desk->setTitle(102, "Caf\xe9");
    std::string err;
    EXPECT_EQ(ctl({"list"}, nullptr, &err), desk::ctlFailed);
    // Only this request fails. Once the title is valid again the same list succeeds, so the desk
    // kept serving.
    EXPECT_NE(err.find("the desk could not answer"), std::string::npos) << err;
    desk->setTitle(102, "Travel");
    EXPECT_EQ(ctl({"list"}), desk::ctlOk);
}

TEST_F(CtlTest, DragsAWindowByItsTitleBar) {
    // Worked: 300,110 lies in 101's title bar (y 100 to 128), and the pointer moves by 50,50. The
    // window therefore goes from 100,100 to 150,150 with its size kept.
    ASSERT_EQ(ctl({"drag", "300", "110", "350", "160", "--steps", "5", "--hold", "10"}), desk::ctlOk);
    EXPECT_EQ(desk->window(101).frame, Rect(150, 150, 600, 400));
    // A completed drag releases the button, so no buttons remain pressed.
    EXPECT_EQ(desk->cgPressedMouseButtons(), 0u);

    // 200,160 now falls in the moved window's title bar (y 150 to 178). --no-release leaves the
    // left button down until the separate mouse-up.
    ASSERT_EQ(ctl({"drag", "200", "160", "220", "170", "--no-release"}), desk::ctlOk);
    EXPECT_EQ(desk->cgPressedMouseButtons(), platform::cg::leftButtonBit);
    ASSERT_EQ(ctl({"mouse-up", "220", "170"}), desk::ctlOk);
    EXPECT_EQ(desk->cgPressedMouseButtons(), 0u);
}

TEST_F(CtlTest, InputOutsideItsBoundsIsRefusedAndNothingHappens) {
    // Each case breaks one bound: a click count of 0 or 11, a drag duration of -1 or 60001, zero
    // steps, or a scroll of 1e9.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"click", "300", "110", "--count", "0"},
                                               {"click", "300", "110", "--count", "11"},
                                               {"drag", "300", "110", "350", "160", "--duration", "-1"},
                                               {"drag", "300", "110", "350", "160", "--duration", "60001"},
                                               {"drag", "300", "110", "350", "160", "--steps", "0"},
                                               {"scroll", "300", "110", "0", "1e9"}}) {
        std::string err;
        EXPECT_EQ(ctl(args, nullptr, &err), desk::ctlFailed) << ::testing::PrintToString(args);
        EXPECT_FALSE(err.empty());
    }
    // Every command was refused, so 101 keeps its starting frame and no button is left pressed.
    EXPECT_EQ(desk->window(101).frame, Rect(100, 100, 600, 400));
    EXPECT_EQ(desk->cgPressedMouseButtons(), 0u);
}

TEST_F(CtlTest, SetsModifierFlags) {
    std::vector<platform::cg::EventFlags> seen;
    // A global monitor on flagsChanged records the flags of every such event the desk delivers.
    desk->wsAddGlobalMonitor(platform::cg::maskBit(platform::cg::flagsChanged),
                             [&](const platform::cg::Event& e) { seen.push_back(e.flags); });
    ASSERT_EQ(ctl({"flags", "shift,command"}), desk::ctlOk);
    ASSERT_EQ(ctl({"flags", "none"}), desk::ctlOk);
    // Events arrive asynchronously, so pumping waits for both; "none" is expected to produce flags
    // 0.
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<platform::cg::EventFlags>{
                        platform::cg::flagShift | platform::cg::flagCommand, 0}));
    // An unknown modifier name fails.
    EXPECT_EQ(ctl({"flags", "hyper"}), desk::ctlFailed);
}

TEST_F(CtlTest, HangsAndRevivesInTheState) {
    std::string out;
    ASSERT_EQ(ctl({"hang", "501"}), desk::ctlOk);
    ASSERT_EQ(ctl({"list", "apps"}, &out), desk::ctlOk);
    // Entry 0 is application 501, so this reads the hung flag of the application just hung.
    EXPECT_EQ(parsed(out)[0].at("hung"), true);
    ASSERT_EQ(ctl({"revive", "501"}), desk::ctlOk);
    ASSERT_EQ(ctl({"list", "apps"}, &out), desk::ctlOk);
    EXPECT_EQ(parsed(out)[0].at("hung"), false);
}

TEST_F(CtlTest, WrongCommandLinesGiveTheUsage) {
    // Each command line is malformed: missing or extra arguments, an unknown command, bad values
    // or conflicting flags. All must return ctlUsage and print the usage, unlike refused
    // operations, which return ctlFailed.
    const std::vector<std::vector<std::string>> wrong{{},
                                                      {"fly"},
                                                      {"move", "101"},
                                                      {"move", "101", "x", "2"},
                                                      {"key", "1", "--down", "--up"},
                                                      {"trust", "maybe"},
                                                      {"add-window"},
                                                      {"drag", "1", "2", "3"},
                                                      {"drag", "1", "2", "3", "4", "--duration", "soon"},
                                                      {"mouse-down", "1", "2", "--button", "thumb"},
                                                      {"mouse-move", "1", "2", "--button", "right"},
                                                      {"right-click", "1", "2", "--button", "left"},
                                                      {"click", "1", "2", "--count"},
                                                      {"scroll", "1", "2", "3"},
                                                      {"keys", "all"},
                                                      {"list", "spaces"},
                                                      {"snapshot", "a.png", "--scale", "0"},
                                                      // Not UTF-8: JSON cannot carry it to the desk.
                                                      {"set-title", "101", "Caf\xe9"}};
    for (const auto& args : wrong) {
        std::string err;
        EXPECT_EQ(ctl(args, nullptr, &err), desk::ctlUsage) << ::testing::PrintToString(args);
        EXPECT_NE(err.find("usage: corvane-desk ctl"), std::string::npos);
    }
}

TEST_F(CtlTest, ArgumentsThatAreNotUtf8AreAWrongCommandLine) {
    std::string err;
    // A lone 0xff byte is not UTF-8, so ctl refuses it as a command-line error and the title stays
    // unchanged.
    EXPECT_EQ(ctl({"set-title", "102", "\xff"}, nullptr, &err), desk::ctlUsage);
    EXPECT_NE(err.find("corvane-desk ctl: arguments must be UTF-8 text"), std::string::npos) << err;
    EXPECT_EQ(desk->window(102).title, "Travel");
}

TEST_F(CtlTest, CommandsOnApplicationsThatDoNotExistFail) {
    // Each command addressed to pid 999, which has no application, fails with a message naming it.
    for (const auto& command : {"activate", "hide", "unhide", "hang", "revive", "quit"}) {
        std::string err;
        EXPECT_EQ(ctl({command, "999"}, nullptr, &err), desk::ctlFailed) << command;
        EXPECT_NE(err.find("application with pid 999"), std::string::npos) << err;
    }
}

TEST_F(CtlTest, HelpListsTheCommandsWithoutADesk) {
    std::ostringstream out;
    std::ostringstream err;
    // help must succeed even though nothing listens at none.sock.
    EXPECT_EQ(desk::runCtl({"--socket", folder + "/none.sock", "help"}, out, err), desk::ctlOk);
    EXPECT_NE(out.str().find("usage: corvane-desk ctl"), std::string::npos);
    EXPECT_NE(out.str().find("remove-window NUMBER"), std::string::npos);
    for (const auto& [name, spec] : desk::commands()) {
        // The name as a word of its own.
        const std::regex word("(^|[ (])" + name + "([ \n]|$)", std::regex::multiline);
        EXPECT_TRUE(std::regex_search(out.str(), word)) << name << " is not in the help";
        // Every value-taking option of each command must appear somewhere in the help text.
        for (const auto& option : spec.valueOptions) {
            EXPECT_NE(out.str().find(option), std::string::npos) << name << " " << option;
        }
    }
}

// A function-local static, so the captureless handler lambda, which converts to the plain function
// pointer Qt takes, can reach it.
std::vector<std::string>& qtMessages() {
    static std::vector<std::string> messages;
    return messages;
}

TEST_F(CtlTest, ASnapshotSaysWhyItCannotBeWrittenAndWarnsOfNothingElse) {
    // The value is copied into kept before unsetenv, since the pointer getenv returned need not
    // survive a change to the environment.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string kept = runtime ? runtime : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    // Messages are collected only between installing this handler and putting back the previous
    // one.
    qtMessages().clear();
    const auto previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            qtMessages().push_back(text.toStdString());
        });
    std::string err;
    // One snapshot that succeeds and one into a missing folder, both run with XDG_RUNTIME_DIR
    // unset.
    EXPECT_EQ(ctl({"snapshot", folder + "/desk.png"}, nullptr, &err), desk::ctlOk) << err;
    EXPECT_EQ(ctl({"snapshot", folder + "/missing/desk.png"}, nullptr, &err), desk::ctlFailed);
    qInstallMessageHandler(previous);
    // The variable is put back only if it had been set before.
    if (runtime) {
        ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    }
    // The failure names the path and the system's reason. No Qt message may have been logged along
    // the way.
    EXPECT_NE(err.find("cannot write " + folder + "/missing/desk.png: No such file or directory"),
              std::string::npos)
        << err;
    EXPECT_EQ(qtMessages(), std::vector<std::string>{});
}

TEST_F(CtlTest, SaysSoWhenNoDeskIsRunning) {
    std::ostringstream out;
    std::ostringstream err;
    // With no desk at the socket, ctl returns ctlNoDesk and names the path it tried.
    EXPECT_EQ(desk::runCtl({"--socket", folder + "/none.sock", "list"}, out, err), desk::ctlNoDesk);
    EXPECT_NE(err.str().find("no desk is running at " + folder + "/none.sock"), std::string::npos)
        << err.str();
}

TEST_F(CtlTest, SnapshotPaintsTheDesktop) {
    // A client's own window shows too.
    auto client = connectClient();
    const auto panel = client->cgCreateWindow(platform::cg::floatingWindowLevel, Rect{1000, 50, 200, 40});
    // The client's new window starts ordered out; it must be ordered front to appear in the
    // snapshot.
    client->cgOrderFrontRegardless(panel);
    const std::string file = folder + "/desk.png";
    ASSERT_EQ(ctl({"snapshot", file, "--scale", "0.5"}), desk::ctlOk);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(file), "PNG"));
    // At scale 0.5 each side is halved, so the expected 720 x 450 implies a 1440 x 900 point
    // desktop.
    EXPECT_EQ(image.size(), QSize(720, 450));
    // Inside window 101's body (100,100 600x400; title bar 28 points), beside the desktop's backdrop.
    EXPECT_EQ(image.pixelColor(150, 150), QColor(252, 252, 252));
    // Pixel 700,440 is point 1400,880, outside 101. The next pixel, 550,40, is point 1100,80,
    // inside the panel at 1000,50 of 200 x 40.
    EXPECT_EQ(image.pixelColor(700, 440), QColor(58, 92, 132));
    // The own window's body.
    EXPECT_EQ(image.pixelColor(550, 40), QColor(255, 248, 220));
}

} // namespace
} // namespace corvane::test
