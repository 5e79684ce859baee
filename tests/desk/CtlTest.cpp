// corvane-desk ctl against a desk served in process.
#include "DeskFixture.h"

#include "desk/Ctl.h"

#include <QImage>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace corvane::test {
namespace {

using corvane::Rect;
using platform::desk::Json;
using CtlTest = DeskFixture;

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
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{101, 102, 201, 202}));
    EXPECT_EQ(list.at("windows")[0].at("frame"),
              (Json{{"x", 100.0}, {"y", 100.0}, {"width", 600.0}, {"height", 400.0}}));
    EXPECT_EQ(list.at("windows")[3].at("onScreen"), false);
    ASSERT_EQ(list.at("applications").size(), 2u);
    EXPECT_EQ(list.at("applications")[0].at("name"), "Notes");

    ASSERT_EQ(ctl({"list", "displays"}, &out), desk::ctlOk);
    EXPECT_EQ(parsed(out)[0].at("spaces").size(), 2u);
}

TEST_F(CtlTest, MovesAndResizesAsTheApplicationWould) {
    ASSERT_EQ(ctl({"move", "101", "10", "30"}), desk::ctlOk);
    EXPECT_EQ(desk->window(101).frame, Rect(10, 30, 600, 400));
    ASSERT_EQ(ctl({"resize", "101", "350", "250"}), desk::ctlOk);
    EXPECT_EQ(desk->window(101).frame, Rect(10, 30, 350, 250));
    ASSERT_EQ(ctl({"set-frame", "102", "1", "2", "300", "400"}), desk::ctlOk);
    EXPECT_EQ(desk->window(102).frame, Rect(1, 2, 300, 400));
}

TEST_F(CtlTest, AddsAndRemovesApplicationsAndWindows) {
    std::string out;
    ASSERT_EQ(ctl({"add-app", "--pid", "700", "--name", "Editor", "--bundle-id", "com.example.editor"}, &out),
              desk::ctlOk);
    EXPECT_EQ(out, "700\n");
    ASSERT_EQ(
        ctl({"add-window", "700", "--title", "Draft", "--frame", "10,40,300,200", "--min-size", "100,100"},
            &out),
        desk::ctlOk);
    const auto number = static_cast<platform::cg::WindowNumber>(std::stoul(out));
    EXPECT_EQ(desk->window(number).title, "Draft");
    EXPECT_EQ(desk->window(number).frame, Rect(10, 40, 300, 200));
    EXPECT_EQ(desk->windowOrder().front(), number);

    ASSERT_EQ(ctl({"remove-window", std::to_string(number)}), desk::ctlOk);
    EXPECT_FALSE(desk->hasWindow(number));
    ASSERT_EQ(ctl({"quit", "502"}), desk::ctlOk);
    EXPECT_TRUE(desk->app(502)->terminated);
    EXPECT_FALSE(desk->hasWindow(201));

    std::string err;
    EXPECT_EQ(ctl({"add-window", "502"}, nullptr, &err), desk::ctlFailed);
    EXPECT_NE(err.find("no running application with pid 502"), std::string::npos) << err;
    EXPECT_EQ(ctl({"remove-window", "9999"}, nullptr, &err), desk::ctlFailed);
    EXPECT_NE(err.find("no window 9999"), std::string::npos) << err;
}

TEST_F(CtlTest, AWatchedApplicationQuitsWhenItsProcessEnds) {
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(hold[1]);
        char byte;
        [[maybe_unused]] auto got = ::read(hold[0], &byte, 1);
        ::_exit(0);
    }
    ::close(hold[0]);
    ASSERT_EQ(ctl({"add-app", "--pid", std::to_string(child), "--name", "Real", "--watch"}), desk::ctlOk);
    ASSERT_EQ(ctl({"add-window", std::to_string(child), "--title", "Real window"}), desk::ctlOk);
    EXPECT_FALSE(desk->app(child)->terminated);
    ::close(hold[1]); // the child ends
    EXPECT_TRUE(pumpUntil([&] { return desk->app(child)->terminated; }));
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST_F(CtlTest, SwitchesSpaces) {
    const auto display = desk->cgMainDisplay();
    const auto spaces = desk->spaces(display);
    ASSERT_EQ(spaces.size(), 2u);
    EXPECT_FALSE(desk->window(202).onScreen);
    ASSERT_EQ(ctl({"switch-space", std::to_string(spaces[1])}), desk::ctlOk);
    EXPECT_EQ(desk->currentSpace(display), spaces[1]);
    EXPECT_TRUE(desk->window(202).onScreen);
    EXPECT_FALSE(desk->window(101).onScreen);
    EXPECT_EQ(ctl({"switch-space", "999"}), desk::ctlFailed);
}

TEST_F(CtlTest, DragsAWindowByItsTitleBar) {
    ASSERT_EQ(ctl({"drag", "300", "110", "350", "160", "--steps", "5", "--hold", "10"}), desk::ctlOk);
    EXPECT_EQ(desk->window(101).frame, Rect(150, 150, 600, 400));
    EXPECT_EQ(desk->cgPressedMouseButtons(), 0u);

    ASSERT_EQ(ctl({"drag", "200", "160", "220", "170", "--no-release"}), desk::ctlOk);
    EXPECT_EQ(desk->cgPressedMouseButtons(), platform::cg::leftButtonBit);
    ASSERT_EQ(ctl({"mouse-up", "220", "170"}), desk::ctlOk);
    EXPECT_EQ(desk->cgPressedMouseButtons(), 0u);
}

TEST_F(CtlTest, SetsModifierFlags) {
    std::vector<platform::cg::EventFlags> seen;
    desk->wsAddGlobalMonitor(platform::cg::maskBit(platform::cg::flagsChanged),
                             [&](const platform::cg::Event& e) { seen.push_back(e.flags); });
    ASSERT_EQ(ctl({"flags", "shift,command"}), desk::ctlOk);
    ASSERT_EQ(ctl({"flags", "none"}), desk::ctlOk);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<platform::cg::EventFlags>{
                        platform::cg::flagShift | platform::cg::flagCommand, 0}));
    EXPECT_EQ(ctl({"flags", "hyper"}), desk::ctlFailed);
}

TEST_F(CtlTest, HangsAndRevivesInTheState) {
    std::string out;
    ASSERT_EQ(ctl({"hang", "501"}), desk::ctlOk);
    ASSERT_EQ(ctl({"list", "apps"}, &out), desk::ctlOk);
    EXPECT_EQ(parsed(out)[0].at("hung"), true);
    ASSERT_EQ(ctl({"revive", "501"}), desk::ctlOk);
    ASSERT_EQ(ctl({"list", "apps"}, &out), desk::ctlOk);
    EXPECT_EQ(parsed(out)[0].at("hung"), false);
}

TEST_F(CtlTest, WrongCommandLinesGiveTheUsage) {
    const std::vector<std::vector<std::string>> wrong{{},
                                                      {"fly"},
                                                      {"move", "101"},
                                                      {"move", "101", "x", "2"},
                                                      {"key", "1", "--down", "--up"},
                                                      {"trust", "maybe"},
                                                      {"add-window"},
                                                      {"drag", "1", "2", "3"},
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

TEST_F(CtlTest, SaysSoWhenNoDeskIsRunning) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(desk::runCtl({"--socket", folder + "/none.sock", "list"}, out, err), desk::ctlNoDesk);
    EXPECT_NE(err.str().find("no desk is running at " + folder + "/none.sock"), std::string::npos)
        << err.str();
}

TEST_F(CtlTest, SnapshotPaintsTheDesktop) {
    // A client's own window shows too.
    auto client = connectClient();
    const auto panel = client->cgCreateWindow(platform::cg::floatingWindowLevel, Rect{1000, 50, 200, 40});
    client->cgOrderFrontRegardless(panel);
    const std::string file = folder + "/desk.png";
    ASSERT_EQ(ctl({"snapshot", file, "--scale", "0.5"}), desk::ctlOk);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(file), "PNG"));
    EXPECT_EQ(image.size(), QSize(720, 450));
    // Inside window 101's body (100,100 600x400; title bar 28 points), beside the desktop's backdrop.
    EXPECT_EQ(image.pixelColor(150, 150), QColor(252, 252, 252));
    EXPECT_EQ(image.pixelColor(700, 440), QColor(58, 92, 132));
    // The own window's body.
    EXPECT_EQ(image.pixelColor(550, 40), QColor(255, 248, 220));
}

} // namespace
} // namespace corvane::test
