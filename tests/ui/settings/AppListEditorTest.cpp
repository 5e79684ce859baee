/*
 * Tests the editor for a set of application identifiers, shown as a table with add and remove
 * buttons. The fixture builds it with a title, the starting ids, a visible row count of 3 and the
 * callback from keepHanded, and the sets passed to that callback collect in handed. Tests read the
 * rows through the name label in each row's cell widget. Apps are added from a menu of running
 * apps or from a file panel of bundles. They are removed with the button or the Delete and
 * Backspace keys, and each change passes the whole new set once.
 */
#include "SettingsFixture.h"

#include "CorvaneUI/form/TableStripes.h"
#include "CorvaneUI/settings/AppListEditor.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/FilePanel.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

#include "support/WidgetSearch.h"

#include <gtest/gtest.h>

using namespace corvane;
namespace appkit = platform::appkit;
using ui::AppListEditor;

namespace {

// An editor in a window of its own, as the panes hold it.
class AppListEditorTest : public test::EditorFixture<AppListEditor, std::set<std::string>> {
protected:
    void make(std::set<std::string> ids, bool inWindow = true) {
        editor = std::make_unique<AppListEditor>("Apps", ids, 3, keepHanded());
        if (inWindow) {
            showInWindow();
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int row = 0; row < editor->table().rowCount(); ++row) {
            // Each row's cell widget holds a label named "name" with the shown text and one named
            // "icon".
            out.push_back(
                editor->table().cellWidget(row, 0)->findChild<QLabel*>("name")->text().toStdString());
        }
        return out;
    }
    std::vector<int> selectedRows() const {
        std::vector<int> rows;
        for (const auto& index : editor->table().selectionModel()->selectedRows()) {
            rows.push_back(index.row());
        }
        // The selection model returns rows in no set order, so they are sorted before comparison.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void key(int qtKey) {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        // The key press is sent straight to the table as a Qt event, without going through a
        // window.
        QCoreApplication::sendEvent(&editor->table(), &press);
    }
    // A folder that the workspace takes for an application bundle.
    std::string bundleFolder(const std::string& name, std::optional<std::string> id) {
        const auto path = home->path() / name;
        std::filesystem::create_directories(path);
        // Registers the folder with the simulated workspace as a bundle. A nullopt id makes a
        // bundle with no identifier.
        desk->services().addBundle(path.string(), {.bundleID = std::move(id)});
        return path.string();
    }
};

TEST_F(AppListEditorTest, ANewEmptyEditorShowsAStripedTableWithOnlyTheAddButtonEnabled) {
    make({});
    EXPECT_EQ(editor->table().rowCount(), 0);
    EXPECT_TRUE(editor->addButton().isEnabled());
    EXPECT_FALSE(editor->removeButton().isEnabled());
    auto* stripes = test::descendant<ui::TableStripes>(&editor->table());
    ASSERT_NE(stripes, nullptr);
    EXPECT_EQ(stripes->stripes().size(), 1u); // three rows' height: one odd row
    // The table is sized to the three rows passed to the constructor: 3 × 24 + 2 = 74.
    EXPECT_EQ(editor->table().height(), 3 * 24 + 2);
    EXPECT_EQ(appkit::accessibility(&editor->table())->label, "Apps");
    EXPECT_EQ(appkit::accessibility(&editor->addButton())->label, "Add App");
    EXPECT_EQ(appkit::accessibility(&editor->removeButton())->label, "Remove App");
}

TEST_F(AppListEditorTest, RowsAreOrderedByNameWithIconsAndTheIdentifierOfAnUnknownApp) {
    installApp(601, "com.aaa.last", "Zebra");
    make({"com.aaa.last", "com.example.notes", "org.unknown.tool"});
    // Rows sort by shown name. An installed app shows its name, and an unknown id shows the id
    // itself, so "org.unknown.tool" falls between "Notes" and "Zebra".
    EXPECT_EQ(names(), (std::vector<std::string>{"Notes", "org.unknown.tool", "Zebra"}));
    auto* cell = editor->table().cellWidget(1, 0);
    EXPECT_EQ(cell->findChild<QLabel*>("name")->toolTip(), "org.unknown.tool");
    const QImage generic = ui::iconForApp("org.unknown.tool").pixels;
    // An unknown app gets the 16-point generic application icon.
    EXPECT_EQ(generic, appkit::genericApplicationIcon(16).pixels);
    EXPECT_NE(ui::iconForApp("com.example.notes").pixels, generic);
    ASSERT_NE(cell->findChild<QLabel*>("icon"), nullptr);
    EXPECT_FALSE(cell->findChild<QLabel*>("icon")->pixmap().isNull());
}

// Only the bundle's extension is taken off a name: ".app" inside it stays.
TEST_F(AppListEditorTest, TheDisplayNameLosesOnlyATrailingAppExtension) {
    installApp(601, "com.example.builder", "My.app Builder.app");
    installApp(602, "com.example.plain", "Plain");
    EXPECT_EQ(ui::appDisplayName("com.example.builder"), "My.app Builder");
    EXPECT_EQ(ui::appDisplayName("com.example.plain"), "Plain");
    // An id with no installed app shows the id itself.
    EXPECT_EQ(ui::appDisplayName("com.example.absent"), "com.example.absent");
}

TEST_F(AppListEditorTest, TheAddMenuOffersRunningAppsNotListedAndAppendsTheChoice) {
    desk->addApp({.pid = 601,
                  .bundleID = "com.example.agent",
                  .name = "Agent",
                  .policy = platform::workspace::ActivationPolicy::accessory});
    desk->addApp({.pid = 602, .bundleID = "com.example.mail", .name = "Mail"});
    desk->runUntilIdle();
    make({"com.example.notes"});
    editor->addButton().click();
    auto menu = appkit::openMenu();
    ASSERT_TRUE(menu);
    std::vector<std::string> titles;
    for (const auto& item : menu->items) {
        titles.push_back(item.separator ? "-" : item.title);
    }
    // The accessory-policy app is not offered, so Mail is the only running app under the header.
    EXPECT_EQ(titles, (std::vector<std::string>{"Running Apps", "Mail", "-", "Other…"}));
    ASSERT_TRUE(menu->choose(1));
    desk->runUntilIdle();
    // The chosen app is appended after the existing row rather than sorted in. The new row is
    // selected, and the full two-id set is passed once.
    EXPECT_EQ(names(), (std::vector<std::string>{"Notes", "Mail"}));
    EXPECT_EQ(selectedRows(), (std::vector<int>{1}));
    EXPECT_TRUE(editor->removeButton().isEnabled());
    EXPECT_EQ(handed, (std::vector<std::set<std::string>>{{"com.example.mail", "com.example.notes"}}));
}

TEST_F(AppListEditorTest, TheFolderChooserAddsTheChosenBundlesAndSkipsWhatIsNoBundle) {
    make({"com.example.notes"});
    const auto first = bundleFolder("Sketch.app", "com.example.sketch");
    const auto plain = bundleFolder("Plain.app", std::nullopt);
    const auto listed = bundleFolder("Notes Copy.app", "com.example.notes");
    const auto second = bundleFolder("Atlas.app", "com.example.atlas");
    editor->addFromFile();
    auto panels = appkit::openFilePanels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->prompt, "Choose");
    // The panel starts in /Applications and allows several picks. Its answer is read after the
    // loop runs.
    EXPECT_EQ(panels[0]->directory, "/Applications");
    EXPECT_TRUE(panels[0]->allowsMultipleSelection);
    ASSERT_TRUE(panels[0]->choose({first, plain, listed, second}));
    desk->runUntilIdle();
    EXPECT_EQ(editor->ids(),
              (std::vector<std::string>{"com.example.notes", "com.example.sketch", "com.example.atlas"}));
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2}));
    ASSERT_EQ(handed.size(), 1u);

    // Only applications already listed: nothing changes.
    editor->addFromFile();
    ASSERT_TRUE(appkit::openFilePanels().back()->choose({listed}));
    desk->runUntilIdle();
    // A choice that adds nothing passes no set.
    EXPECT_EQ(handed.size(), 1u);
}

TEST_F(AppListEditorTest, APanelAnsweredAfterTheEditorWentChangesNothing) {
    make({});
    const auto app = bundleFolder("Sketch.app", "com.example.sketch");
    editor->addFromFile();
    ASSERT_EQ(appkit::openFilePanels().size(), 1u);
    // The editor is taken out of the window before it is destroyed. Destroying it closes its open
    // panel, so no set can be passed afterwards.
    window->setContentView(nullptr);
    editor.reset();
    EXPECT_TRUE(appkit::openFilePanels().empty());
    EXPECT_TRUE(handed.empty());
    (void)app;
}

TEST_F(AppListEditorTest, RemovingTakesTheSelectedRowsByButtonDeleteOrForwardDelete) {
    installApp(601, "com.example.atlas", "Atlas");
    installApp(602, "com.example.zeta", "Zeta");
    make({"com.example.atlas", "com.example.mail", "com.example.notes", "com.example.zeta"});
    auto& table = editor->table();
    // MultiSelection makes the two selectRow calls add up instead of each replacing the selection.
    table.setSelectionMode(QAbstractItemView::MultiSelection);
    table.selectRow(0);
    table.selectRow(2);
    editor->removeButton().click();
    // Rows 0 and 2, Atlas and Notes, go in one removal with one passed set. The selection is left
    // empty, which disables the remove button.
    EXPECT_EQ(names(), (std::vector<std::string>{"Mail", "Zeta"}));
    EXPECT_FALSE(editor->removeButton().isEnabled());
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], (std::set<std::string>{"com.example.mail", "com.example.zeta"}));

    key(Qt::Key_Backspace); // nothing selected: nothing happens
    EXPECT_EQ(handed.size(), 1u);
    table.selectRow(1);
    key(Qt::Key_Delete);
    EXPECT_EQ(names(), (std::vector<std::string>{"Mail"}));
    table.selectRow(0);
    key(Qt::Key_Backspace);
    EXPECT_EQ(names(), std::vector<std::string>{});
    // Delete and Backspace each remove the selected row, so there are three passed sets in all,
    // one per removal that changed the list.
    EXPECT_EQ(handed.size(), 3u);
}

} // namespace
