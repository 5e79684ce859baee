/*
 * Tests the checks that decide whether a saved tab's document may be reopened. safeDocumentPath
 * turns a file URL into a local path only for an existing plain file or package under the home
 * folder, reached without symbolic links, hard-link twins, hidden or parent components, other
 * hosts or escaped NULs, and keeps Library only for Mobile Documents. documentsToKeep pairs tabs
 * with launched processes by position. documentPath passes on a window's document only when it is
 * a file URL.
 */
#include "Corvane/session/PresetDocuments.h"

#include "core/common/Uuid.h"
#include "support/DesktopFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// A home folder with documents of every kind a saved group may meet, and a folder outside it.
class PresetDocumentsTest : public test::DesktopFixture {
protected:
    // The outside folder gets a random name so runs do not collide. Report.pages is registered as
    // a bundle so it counts as a package, while Folder stays a plain folder.
    void SetUp() override {
        DesktopFixture::SetUp();
        outside = fs::temp_directory_path() / ("corvane-outside-" + core::Uuid::random().toString());
        file(home.path() / "Documents/Plan.txt");
        file(home.path() / "Documents/My Plan.txt");
        file(home.path() / "Library/Application Support/Notes/Draft.txt");
        file(home.path() / "Library/Mobile Documents/com~example~notes/Plan.txt");
        // Linked points at Documents, so Linked/Plan.txt reaches a valid file only through the
        // link.
        fs::create_directory_symlink(home.path() / "Documents", home.path() / "Linked");
        file(home.path() / "Documents/Twice.txt");
        // Twice.txt then has two hard links, which is enough to refuse it.
        fs::create_hard_link(home.path() / "Documents/Twice.txt", home.path() / "Documents/Twice again.txt");
        file(home.path() / ".hidden/Note.txt");
        fs::create_directories(home.path() / "Documents/Folder");
        fs::create_directories(home.path() / "Documents/Report.pages");
        desk->services().addBundle((home.path() / "Documents/Report.pages").string(), {});
        file(outside / "Plan.txt");
    }
    void TearDown() override {
        fs::remove_all(outside);
        DesktopFixture::TearDown();
    }
    static void file(const fs::path& path) {
        fs::create_directories(path.parent_path());
        test::writeFile(path, "text");
    }
    // Joins the path without escaping it, so a name with a space gives the unescaped address used
    // by the "not a URL" case.
    std::string url(const std::string& relative) const {
        return "file://" + (home.path() / relative).string();
    }
    std::string at(const std::string& relative) const { return (home.path() / relative).string(); }

    test::TempHome home;
    fs::path outside;
};

} // namespace

TEST_F(PresetDocumentsTest, OnlyPlainFilesAndPackagesInTheUsersOwnFoldersAreRemembered) {
    struct Case {
        const char* story;
        std::string document;
        std::optional<std::string> path;
    };
    const std::vector<Case> cases{
        {"a file in Documents", url("Documents/Plan.txt"), at("Documents/Plan.txt")},
        {"escapes decoded", url("Documents/My%20Plan.txt"), at("Documents/My Plan.txt")},
        {"on this host by name", "file://localhost" + at("Documents/Plan.txt"), at("Documents/Plan.txt")},
        {"a cloud document in Library", url("Library/Mobile%20Documents/com~example~notes/Plan.txt"),
         at("Library/Mobile Documents/com~example~notes/Plan.txt")},
        {"a package folder", url("Documents/Report.pages"), at("Documents/Report.pages")},
        {"Application Support in Library", url("Library/Application%20Support/Notes/Draft.txt"),
         std::nullopt},
        {"through a symbolic link", url("Linked/Plan.txt"), std::nullopt},
        {"a file with two hard links", url("Documents/Twice.txt"), std::nullopt},
        {"in a hidden folder", url(".hidden/Note.txt"), std::nullopt},
        {"a plain folder", url("Documents/Folder"), std::nullopt},
        {"outside the home folder", "file://" + (outside / "Plan.txt").string(), std::nullopt},
        {"a file that is gone", url("Documents/Gone.txt"), std::nullopt},
        {"a parent component", url("Documents/../Documents/Plan.txt"), std::nullopt},
        {"another host", "file://server" + at("Documents/Plan.txt"), std::nullopt},
        {"an escaped NUL", url("Documents/Plan.txt%00.pdf"), std::nullopt},
        {"not a URL", url("Documents/My Plan.txt"), std::nullopt},
        {"a path, not a URL", at("Documents/Plan.txt"), std::nullopt},
        {"a web address", "https://example.com/Plan.txt", std::nullopt},
        {"nothing but the scheme", "file://", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::safeDocumentPath(c.document), c.path) << c.story;
    }
}

// Flags are paired with tabs by position, and there is one flag per process number. Tab 0 is safe
// and gives true. Tab 1 has no document and tab 2 goes through the link, so both give false. Tab 3
// has no process number, so it gets no flag.
TEST_F(PresetDocumentsTest, EachTabIsPairedWithItsProcessAndExtraTabsGetNoFlag) {
    const auto tab = [](std::optional<std::string> document) {
        return core::SavedTab("com.example.notes", "Plan", {0, 0, 100, 100}, {100, 100}, std::nullopt,
                              std::nullopt, std::nullopt, std::move(document));
    };
    const std::vector<core::SavedTab> tabs{tab(url("Documents/Plan.txt")), tab(std::nullopt),
                                           tab(url("Linked/Plan.txt")), tab(url("Documents/Plan.txt"))};
    EXPECT_EQ(app::documentsToKeep(tabs, {501, 501, 502}), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(app::documentsToKeep(tabs, {}).empty());
}

// The window given a plain path and the one with no document both give nothing; only the file URL
// is returned unchanged.
TEST_F(PresetDocumentsTest, AWindowsDocumentIsReadOnlyWhenItIsAFileAddress) {
    desk->addApp({.pid = 501, .bundleID = "com.example.notes", .name = "Notes"});
    const auto withFile = desk->addWindow(501, {.title = "Plan", .document = url("Documents/Plan.txt")});
    const auto withPath = desk->addWindow(501, {.title = "Draft", .document = at("Documents/Plan.txt")});
    const auto without = desk->addWindow(501, {.title = "Untitled"});
    desk->runUntilIdle();
    const auto element = [](std::uint32_t number) { return ax::AXWindow::find(501, number)->element; };
    EXPECT_EQ(app::documentPath(element(withFile)), url("Documents/Plan.txt"));
    EXPECT_EQ(app::documentPath(element(withPath)), std::nullopt);
    EXPECT_EQ(app::documentPath(element(without)), std::nullopt);
}
