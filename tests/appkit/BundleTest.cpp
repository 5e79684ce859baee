/*
 * Checks the application bundle's info keys, the standard about panel and the beep against the
 * simulated desktop. The about panel is key once ordered front, and it is checked as gone only
 * after its close and the desktop's pending work have run.
 */
#include "AppkitFixture.h"

#include "platform/appkit/Bundle.h"

#include <gtest/gtest.h>

using namespace platform;

using BundleTest = AppkitFixture;

TEST_F(BundleTest, TheBundleNamesItsVersionsAndCarriesNoImageResources) {
    auto info = appkit::mainBundleInfo();
    EXPECT_EQ(info["CFBundleIdentifier"].asString(), "kr.halvory.corvane");
    EXPECT_TRUE(info["CFBundleShortVersionString"].asString());
    // The two version keys only have to be present and non-empty.
    EXPECT_TRUE(info["CFBundleVersion"].asString());
    EXPECT_FALSE(appkit::bundleImage("MenuBarTemplate"));
}

TEST_F(BundleTest, TheAboutPanelShowsNameVersionBuildAndCopyrightUntilClosed) {
    appkit::orderFrontStandardAboutPanel(
        {.applicationName = "Corvane", .applicationVersion = "1.4", .version = "57"});

    ASSERT_NE(appkit::aboutPanel(), nullptr);
    EXPECT_TRUE(appkit::aboutPanel()->isKeyWindow());
    const auto texts = appkit::aboutPanelTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Corvane");
    // The second line joins applicationVersion and the build given as .version, the build in
    // parentheses.
    EXPECT_EQ(texts[1], "Version 1.4 (57)");
    EXPECT_NE(texts[2].find("Copyright"), std::string::npos);

    appkit::aboutPanel()->performClose();
    desk->runUntilIdle();
    EXPECT_EQ(appkit::aboutPanel(), nullptr);
}

TEST_F(BundleTest, TheBeepReachesTheDesktop) {
    appkit::beep();
    EXPECT_EQ(desk->beeps(), 1);
}
