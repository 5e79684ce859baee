/*
 * Checks file panels run three ways: modal with runModal, as a sheet on a window with a
 * completion, and on their own with begin. A responder installed with setFilePanelResponder
 * answers a modal panel from inside its run, and choose() stands for the user's pick, accepting or
 * refusing paths by type, count and folder. Each test works in a temporary home holding two JSON
 * files whose extensions differ in case, a picture and an empty folder.
 */
#include "AppkitFixture.h"

#include "platform/appkit/FilePanel.h"
#include "support/TempHome.h"

#include <QPushButton>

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
        // The responder is global and captures test locals by reference; clearing it lets later
        // modal panels run with nobody answering.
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
        // Refused: the type is not among allowedFileTypes.
        EXPECT_FALSE(open.choose({at("picture.png")}));
        // Refused: two files, where allowsMultipleSelection was left unset.
        EXPECT_FALSE(open.choose({at("old.JSON"), at("Corvane Settings.json")}));
        EXPECT_TRUE(open.choose({at("Corvane Settings.json")}));
    });

    EXPECT_EQ(panel.runModal(), appkit::modalResponseOK);
    // The folder comes first, marked by a trailing slash; the picture is left out, and the
    // upper-case extension still matches json.
    EXPECT_EQ(listed, (std::vector<std::string>{"Exports/", "Corvane Settings.json", "old.JSON"}));
    EXPECT_EQ(panel.url(), at("Corvane Settings.json"));
    EXPECT_FALSE(panel.isShown());
}

TEST_F(FilePanelTest, AModalPanelNobodyAnswersIsCancelled) {
    FilePanel panel(FilePanel::Kind::open);
    // With no responder installed the run ends in cancel and nothing is selected.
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
    // A save path whose folder does not exist is refused, and the completion is not called.
    EXPECT_FALSE(panel.choose({at("Missing/export")}));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(panel.choose({at("Exports/export")}));

    EXPECT_EQ(answer, appkit::modalResponseOK);
    // The allowed type is added to a name given without an extension.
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

TEST_F(FilePanelTest, EscapeCancelsASheetAndReturnConfirmsTheSelection) {
    appkit::Window settings(appkit::Rect{200, 200, 600, 400});
    settings.makeKeyAndOrderFront();
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        FilePanel panel(FilePanel::Kind::save);
        panel.nameFieldStringValue = "export.json";
        std::optional<appkit::ModalResponse> answer;
        panel.beginSheetModal(settings, [&](appkit::ModalResponse r) { answer = r; });
        // The sheet is key in place of the settings window, so the key event sent to its window
        // reaches the panel.
        ASSERT_TRUE(panel.window().isKeyWindow());
        appkit::deliverEvent(panel.window().windowNumber(), keyEvent(key));
        desk->runUntilIdle();
        // Escape answers cancel and Return confirms the name already in the field; either way the
        // panel is hidden.
        EXPECT_EQ(answer, key == Qt::Key_Escape ? appkit::modalResponseCancel : appkit::modalResponseOK);
        EXPECT_FALSE(panel.isShown());
    }
}

TEST_F(FilePanelTest, APanelOfItsOwnLetsTheCallerGoOnAndReportsToItsCompletion) {
    FilePanel panel(FilePanel::Kind::open);
    panel.allowsMultipleSelection = true;
    panel.prompt = "Öffnen";
    panel.cancelTitle = "Abbrechen";
    std::vector<appkit::ModalResponse> answers;
    panel.begin([&](appkit::ModalResponse r) { answers.push_back(r); });

    EXPECT_TRUE(panel.isShown()) << "nobody waits for it";
    EXPECT_TRUE(panel.window().isKeyWindow());
    QStringList titles;
    // The button titles come from cancelTitle and prompt, found in cancel-then-prompt order.
    for (auto* button : panel.window().contentView()->findChildren<QPushButton*>()) {
        titles << button->text();
    }
    EXPECT_EQ(titles, (QStringList{"Abbrechen", "Öffnen"}));
    // With no allowedFileTypes any type is accepted, and two files are taken once multiple
    // selection is on.
    EXPECT_TRUE(panel.choose({at("picture.png"), at("old.JSON")}));
    EXPECT_EQ(answers, std::vector<appkit::ModalResponse>{appkit::modalResponseOK});
    EXPECT_EQ(panel.urls().size(), 2u);
}
