/*
 * Tests the XDG autostart helpers. autostartFile picks the .desktop path from XDG_CONFIG_HOME or
 * the home, and autostartEntry builds the entry text. writeAutostart and removeAutostart change
 * the file and return an optional error, and autostartStatus reads the file back as a
 * LoginItemStatus. The fixture unsets XDG_CONFIG_HOME both before and after each test, so a value
 * set in one case cannot leak into the next.
 */
#include "platform/system/XdgAutostart.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform::system;
using namespace platform::system::xdg;
using corvane::test::readFile;
using corvane::test::writeFile;

namespace {

class XdgAutostartTest : public ::testing::Test {
protected:
    void SetUp() override { ::unsetenv("XDG_CONFIG_HOME"); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    corvane::test::TempHome home;
};

TEST_F(XdgAutostartTest, TheEntryLivesInTheUsersConfigFolder) {
    EXPECT_EQ(autostartFile("corvane"), home.path() / ".config/autostart/corvane.desktop");
    ::setenv("XDG_CONFIG_HOME", (home.path() / "cfg").c_str(), 1);
    EXPECT_EQ(autostartFile("corvane"), home.path() / "cfg/autostart/corvane.desktop");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(autostartFile("corvane"), home.path() / ".config/autostart/corvane.desktop")
        << "a relative XDG_CONFIG_HOME is ignored";
}

TEST_F(XdgAutostartTest, RegisteringAndUnregisteringChangeTheStatus) {
    const auto file = *autostartFile("corvane");
    EXPECT_EQ(autostartStatus(file), LoginItemStatus::notRegistered);
    // A nullopt result means success; the expected text below is the whole file, with the Exec
    // path in double quotes.
    EXPECT_EQ(writeAutostart(file, "/opt/corvane/bin/Corvane", "Corvane"), std::nullopt);
    EXPECT_EQ(autostartStatus(file), LoginItemStatus::enabled);
    EXPECT_EQ(readFile(file), "[Desktop Entry]\nType=Application\nName=Corvane\n"
                              "Exec=\"/opt/corvane/bin/Corvane\"\nTerminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n");
    EXPECT_EQ(removeAutostart(file), std::nullopt);
    EXPECT_EQ(autostartStatus(file), LoginItemStatus::notRegistered);
    EXPECT_EQ(removeAutostart(file), std::nullopt) << "removing what is not there is no error";
}

TEST_F(XdgAutostartTest, ExecQuotesEveryPathTheDesktopFormatCanHold) {
    // Inside the quotes, a double quote, dollar, backslash and backtick each gain a backslash, and
    // the file's string escaping then doubles that backslash. So a quote turns into two
    // backslashes and a quote, and a backslash turns into four. A percent sign is doubled, and
    // non-ASCII text passes through unchanged.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/My Apps/Corvane", R"(Exec="/opt/My Apps/Corvane")"},
        {"/a\"b$c\\d`e", R"(Exec="/a\\"b\\$c\\\\d\\`e")"},
        {"/100%/Corvane", R"(Exec="/100%%/Corvane")"},
        {"/한글/Corvane", R"(Exec="/한글/Corvane")"},
    };
    for (const auto& c : cases) {
        const auto entry = autostartEntry(c.path, "Corvane");
        ASSERT_TRUE(entry) << c.path;
        EXPECT_NE(entry->find(std::string(c.exec) + "\n"), std::string::npos) << *entry;
    }
    // A path that is not absolute, or that holds a line break or a tab, cannot become an entry:
    // autostartEntry gives nothing, writeAutostart returns an error and no file appears.
    for (const char* bad : {"Corvane", "/opt/line\nbreak/Corvane", "/opt/tab\there"}) {
        EXPECT_FALSE(autostartEntry(bad, "Corvane")) << bad;
        const auto file = home.path() / "autostart.desktop";
        EXPECT_TRUE(writeAutostart(file, bad, "Corvane")) << bad;
        EXPECT_FALSE(std::filesystem::exists(file)) << bad;
    }
}

TEST_F(XdgAutostartTest, APlantedLinkIsReplacedNeverFollowed) {
    const auto file = *autostartFile("corvane");
    std::filesystem::create_directories(file.parent_path());
    const auto target = home.path() / "precious";
    writeFile(target, "[Desktop Entry]\nExec=/bin/other\n");
    std::filesystem::create_symlink(target, file);
    EXPECT_EQ(autostartStatus(file), LoginItemStatus::notRegistered) << "a link is no entry of ours";

    // Writing replaces the planted link with a regular file and leaves the link's target exactly
    // as it was.
    EXPECT_EQ(writeAutostart(file, "/opt/corvane/bin/Corvane", "Corvane"), std::nullopt);
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(readFile(target), "[Desktop Entry]\nExec=/bin/other\n");

    std::filesystem::remove(file);
    std::filesystem::create_symlink(target, file);
    // Removing deletes the link itself; symlink_status looks at the link rather than its target,
    // and the target must remain.
    EXPECT_EQ(removeAutostart(file), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(XdgAutostartTest, AnEntrySwitchedOffIsNotEnabled) {
    const auto file = *autostartFile("corvane");
    // A Hidden=true line, a GNOME autostart switch set to false, or text that is no entry at all
    // each reads as not registered.
    for (const char* text : {"[Desktop Entry]\nExec=x\nHidden=true\n",
                             "[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n", "garbage"}) {
        std::filesystem::create_directories(file.parent_path());
        writeFile(file, text);
        EXPECT_EQ(autostartStatus(file), LoginItemStatus::notRegistered) << text;
    }
}

} // namespace
