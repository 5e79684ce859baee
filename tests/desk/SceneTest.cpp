/*
 * Loads JSON scene descriptions into a simulated desktop on virtual time and checks the result:
 * the default scene's displays, applications and windows, Space numbers that run on from one
 * display to the next, and the refusal of bad scenes with a message naming the offending entry.
 * The fixture gives each test its own desktop, while every fault case loads into a fresh empty
 * one. Scene files are also read from disk, where a missing file, one nested too deep or one
 * longer than maxSceneBytes is refused with a SceneError.
 */
#include "desk/Scene.h"

#include "platform/sim/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace corvane::test {
namespace {

using corvane::Rect;
using platform::desk::Json;

class SceneTest : public ::testing::Test {
protected:
    // Resets the installed platform to an empty one after every test.
    void TearDown() override { platform::install({}); }
    std::shared_ptr<platform::sim::Desktop> desk = platform::sim::Desktop::virtualTime();
};

TEST_F(SceneTest, TheDefaultSceneHasTwoDisplaysAndSeveralWindowsPerApplication) {
    desk::loadScene(*desk, desk::defaultScene());
    ASSERT_EQ(desk->cgActiveDisplays().size(), 2u);
    std::map<platform::Pid, int> perApp;
    for (auto n : desk->windowOrder()) {
        ++perApp[desk->window(n).pid];
    }
    // At least three applications own windows, and every one but the current application owns two
    // or more.
    EXPECT_GE(perApp.size(), 3u);
    for (const auto& [pid, count] : perApp) {
        if (pid != desk->wsCurrentApplication().pid) {
            EXPECT_GE(count, 2) << pid;
        }
    }
    // Listed front to back.
    EXPECT_EQ(desk->windowOrder().front(), 201u);
}

TEST_F(SceneTest, SpacesAreNumberedAcrossDisplays) {
    // Spaces are numbered 1 and 2 on the first display and 3 and 4 on the second, so currentSpace
    // 4 is the second display's second Space and the window in Space 3 lies on its first.
    desk::loadScene(*desk, Json::parse(R"({
        "displays": [{"frame": [0, 0, 800, 600], "spaces": 2}, {"frame": [800, 0, 800, 600], "spaces": 2, "currentSpace": 4}],
        "applications": [{"pid": 10, "name": "A", "policy": "regular"}],
        "windows": [{"owner": 10, "frame": [900, 40, 100, 100], "space": 3, "title": "front"},
                    {"owner": 10, "frame": [900, 40, 100, 100], "space": 4, "minSize": [50, 50]}]})"));
    const auto second = desk->cgActiveDisplays()[1];
    const auto spaces = desk->spaces(second);
    EXPECT_EQ(desk->currentSpace(second), spaces[1]);
    // The window given first in the scene, titled front, comes first in windowOrder, which lists
    // front to back.
    const auto order = desk->windowOrder();
    EXPECT_EQ(desk->window(order[0]).space, spaces[0]);
    EXPECT_EQ(desk->window(order[0]).title, "front");
    EXPECT_EQ(desk->window(order[1]).space, spaces[1]);
    EXPECT_EQ(desk->window(order[1]).frame, Rect(900, 40, 100, 100));
}

// Builds count empty objects joined by commas, e.g. 3 gives {},{},{}, to make an array one entry
// longer than a limit.
std::string manyObjects(std::size_t count) {
    std::string text = "{}";
    for (std::size_t i = 1; i < count; ++i) {
        text += ",{}";
    }
    return text;
}

TEST_F(SceneTest, FaultsNameTheEntry) {
    // Each scene is paired with text its error must contain; numbers too large for their fields
    // must be reported as out of range, and a second use of a pid or window number is refused
    // against what already exists.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"displays": [{"frame": [0, 0, 800]}]})", "displays[0]"},
        {R"({"displays": [{"frame": [0, 0, 800, 600], "spaces": 0}]})", "at least one Space"},
        {R"({"applications": [{"pid": 0, "name": "Zero"}]})", "applications[0]"},
        {R"({"applications": [{"pid": 5, "policy": "sometimes"}]})", "unknown activation policy"},
        {R"({"windows": [{"owner": 77}]})", "no application with pid 77"},
        {R"({"displays": [{"frame": [0, 0, 8, 6]}], "applications": [{"pid": 5}], "windows": [{"owner": 5, "space": 9}]})",
         "no Space 9"},
        {R"({"windows": {"owner": 5}})", "\"windows\" must be an array"},
        {R"({"applications": [{"pid": 4294967797}]})", "applications[0]: pid: integer out of range"},
        {R"({"applications": [{"pid": 5}], "windows": [{"owner": 5, "number": 4294967397}]})",
         "windows[0]: number: integer out of range"},
        {R"({"applications": [{"pid": 5}], "windows": [{"owner": 5, "layer": 4294967296}]})",
         "windows[0]: layer: integer out of range"},
        {R"({"frontmost": 4294967797})", "frontmost: integer out of range"},
        // A desk never renames or renumbers what exists.
        {R"({"applications": [{"pid": 5, "name": "A"}, {"pid": 5, "name": "B"}]})",
         "applications[1]: pid 5 is taken by the running application \"A\""},
        {R"({"applications": [{"pid": 5}], "windows": [{"owner": 5, "number": 7}, {"owner": 5, "number": 7}]})",
         "windows[0]: window number 7 is taken"},
        // Every answer lists the whole desk: a scene may not be unbounded.
        {R"({"displays": [{"frame": [0, 0, 800, 600], "spaces": 10000000}]})", "at most 16 Spaces"},
        {R"({"displays": [{"frame": [0, 0, 800, 600], "spaces": 100000000}]})", "at most 16 Spaces"},
        {R"({"applications": [)" + manyObjects(desk::maxApplications + 1) + "]}", "more than 1000 entries"},
        {R"({"windows": [)" + manyObjects(desk::maxWindows + 1) + "]}", "more than 10000 entries"},
    };
    for (const auto& [text, expected] : cases) {
        // Each on an empty desktop of its own.
        auto empty = platform::sim::Desktop::virtualTime();
        try {
            desk::loadScene(*empty, Json::parse(text));
            // Reached only when loadScene returns normally; an exception of any other type escapes
            // and fails the test.
            ADD_FAILURE() << "accepted " << text;
        } catch (const desk::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
    // A file that cannot be opened is reported as a SceneError too.
    EXPECT_THROW(desk::readSceneFile("/nonexistent/scene.json"), desk::SceneError);
}

TEST_F(SceneTest, AFileTooDeepOrTooLongIsRefused) {
    // TempDir ends with a separator, so the name is appended directly.
    const std::string path = ::testing::TempDir() + "scene-limits.json";
    // 100,000 opening brackets and as many closing ones are valid but deep JSON; a string of
    // maxSceneBytes spaces alone makes the file longer than the limit.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"displays": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}", "nested deeper"},
        {R"({"applications": [], "pad": ")" + std::string(desk::maxSceneBytes, ' ') + "\"}", "longer than"},
    };
    for (const auto& [text, expected] : cases) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is read.
        std::ofstream(path) << text;
        try {
            desk::readSceneFile(path);
            // Only the first 40 characters are printed, since the texts run to 100 kilobytes and
            // more.
            ADD_FAILURE() << "accepted " << text.substr(0, 40);
        } catch (const desk::SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
    // Removes the file even when a case failed, since ADD_FAILURE does not end the test.
    std::remove(path.c_str());
}

} // namespace
} // namespace corvane::test
