#include "AppkitFixture.h"

#include "platform/appkit/FilePanel.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace platform;
using appkit::FilePanel;
using corvane::test::TempHome;

namespace {

// A home folder with settings exports, a picture and a folder.
class FilePanelTest : public AppkitFixture {
protected:
    void SetUp() override {
        AppkitFixture::SetUp();
        corvane::test::writeFile(home.path() / "Corvane Settings.json", "{}");
        corvane::test::writeFile(home.path() / "old.JSON", "{}");
        corvane::test::writeFile(home.path() / "picture.png", "png");
        std::filesystem::create_directory(home.path() / "Exports");
    }
    void TearDown() override {
        appkit::setFilePanelResponder(nullptr);
        AppkitFixture::TearDown();
    }

    std::string at(const std::string& name) const { return (home.path() / name).string(); }

    TempHome home;
};

} // namespace

TEST_F(FilePanelTest, AnOpenPanelListsTheFolderByTypeAndIsAnsweredWithAChosenFile) {
    FilePanel panel(FilePanel::Kind::open);
    panel.allowedFileTypes = {"json"};
    std::vector<std::string> listed;
    appkit::setFilePanelResponder([&](FilePanel& open) {
        listed = open.listedEntries();
        EXPECT_FALSE(open.choose({at("picture.png")}));
        EXPECT_FALSE(open.choose({at("old.JSON"), at("Corvane Settings.json")}));
        EXPECT_TRUE(open.choose({at("Corvane Settings.json")}));
    });

    EXPECT_EQ(panel.runModal(), appkit::modalResponseOK);
    EXPECT_EQ(listed, (std::vector<std::string>{"Exports/", "Corvane Settings.json", "old.JSON"}));
    EXPECT_EQ(panel.url(), at("Corvane Settings.json"));
    EXPECT_FALSE(panel.isShown());
}

TEST_F(FilePanelTest, AModalPanelNobodyAnswersIsCancelled) {
    FilePanel panel(FilePanel::Kind::open);
    EXPECT_EQ(panel.runModal(), appkit::modalResponseCancel);
    EXPECT_TRUE(panel.urls().empty());
}

TEST_F(FilePanelTest, ASavePanelAsASheetAddsTheFileTypeAndRefusesAMissingFolder) {
    appkit::Window settings(appkit::Rect{200, 200, 600, 400});
    settings.makeKeyAndOrderFront();
    FilePanel panel(FilePanel::Kind::save);
    panel.allowedFileTypes = {"json"};
    panel.nameFieldStringValue = "Corvane Settings.json";
    std::optional<appkit::ModalResponse> answer;

    panel.beginSheetModal(settings, [&](appkit::ModalResponse r) { answer = r; });
    EXPECT_EQ(appkit::openFilePanels(), std::vector<FilePanel*>{&panel});
    EXPECT_FALSE(panel.choose({at("Missing/export")}));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(panel.choose({at("Exports/export")}));

    EXPECT_EQ(answer, appkit::modalResponseOK);
    EXPECT_EQ(panel.url(), at("Exports/export.json"));
}

TEST_F(FilePanelTest, ACancelledSheetReportsCancel) {
    appkit::Window settings(appkit::Rect{200, 200, 600, 400});
    FilePanel panel(FilePanel::Kind::open);
    std::optional<appkit::ModalResponse> answer;
    panel.beginSheetModal(settings, [&](appkit::ModalResponse r) { answer = r; });
    panel.cancel();
    EXPECT_EQ(answer, appkit::modalResponseCancel);
    EXPECT_FALSE(panel.url());
}
