/*
 * Tests a RuleListEditor alone in a window of its own, with every list it hands on collected in
 * `handed` by the fixture's callback. Each test builds the editor from a list of rules with make,
 * then drives it by sending key events straight to the table or to the line edit the table opens
 * over a cell, and checks the cells, the editor's rules and the lists handed on. Every key is
 * followed by running the desk until idle, so any editing a key ends is over before the next
 * check.
 */
#include "SettingsFixture.h"

#include "CorvaneUI/settings/RuleListEditor.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/FilePanel.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane;
namespace appkit = platform::appkit;
using core::GroupRule;
using ui::RuleListEditor;

namespace {

class RuleListEditorTest : public test::EditorFixture<RuleListEditor, std::vector<GroupRule>> {
protected:
    void make(std::vector<GroupRule> rules) {
        // The editor gets the fixture's callback, so each list it hands on is appended to
        // `handed`; showInWindow then puts it in a key window, so focus and editing act as they do
        // in a pane.
        editor = std::make_unique<RuleListEditor>(std::move(rules), keepHanded());
        showInWindow();
    }
    // Looked up afresh on each call, because the table makes the line edit for an editing session;
    // the result is null while no such child exists.
    QLineEdit* fieldInEditing() const { return editor->table().viewport()->findChild<QLineEdit*>(); }
    // A line edit that is still a child but hidden does not count as editing.
    bool editing() const { return fieldInEditing() && fieldInEditing()->isVisible(); }
    // A key to the view; the table ends editing on the main loop's next turn.
    void send(QWidget* to, int qtKey, const QString& text = {}) {
        // Only a press is sent, with no release; for plain characters qtKey is 0 and the character
        // travels in the event's text.
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &press);
        desk->runUntilIdle();
    }
    void type(const QString& text) {
        for (const QChar c : text) {
            // The field is found again for each character, and gets key code 0 with the character
            // as text, so it inserts that text.
            send(fieldInEditing(), 0, QString(c));
        }
    }
    void edit(int row, int column) {
        // Making the cell current first puts currentColumn on the edited column, which the tests
        // read.
        editor->table().setCurrentCell(row, column);
        editor->table().editItem(editor->table().item(row, column));
    }
    // The cell must hold an item, since its text is read without a check.
    QString cell(int row, int column) const { return editor->table().item(row, column)->text(); }
};

TEST_F(RuleListEditorTest, RulesShowInStoredOrderUnderTheColumnTitles) {
    make({{"com.example.notes", "Draft", "Writing"}, {"com.example.mail", "", "Mail"}});
    auto& table = editor->table();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.horizontalHeaderItem(0)->text(), "App");
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), "Title contains");
    EXPECT_EQ(table.horizontalHeaderItem(2)->text(), "Group Name");
    EXPECT_EQ(cell(0, 1), "Draft");
    EXPECT_EQ(cell(1, 2), "Mail");
    // The accessible text of an editable cell joins the column title and the row's app name, so
    // row 1 reads "Title contains, Mail".
    EXPECT_EQ(table.item(1, 1)->data(Qt::AccessibleTextRole).toString(), "Title contains, Mail");
    EXPECT_EQ(table.item(0, 2)->data(Qt::AccessibleTextRole).toString(), "Group Name, Notes");
    EXPECT_EQ(appkit::accessibility(&table)->label, "Group by rule:");
    EXPECT_EQ(table.height(), 104);
}

// The rule goes on only when the user ends editing its title: a half-typed title, or the empty title of a
// rule just added (any window), never reaches automatic grouping.
TEST_F(RuleListEditorTest, ANewRuleOpensItsTitleAndIsHandedOnWhenThatEditingEnds) {
    make({{"com.example.notes", "Draft", "Writing"}});
    // The button is clicked directly rather than through the window server; item 0 of the menu is
    // its heading, so Mail is item 1.
    editor->addButton().click();
    auto menu = appkit::openMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items[1].title, "Mail");
    ASSERT_TRUE(menu->choose(1));
    desk->runUntilIdle();

    // Choosing Mail appends a rule with an empty title and the app's name as its group, and opens
    // that rule's title cell for editing.
    ASSERT_EQ(editor->table().rowCount(), 2);
    EXPECT_EQ(editor->rules().back(), (GroupRule{"com.example.mail", "", "Mail"}));
    EXPECT_TRUE(editing());
    EXPECT_EQ(editor->table().currentColumn(), RuleListEditor::titleColumn);
    ASSERT_NE(fieldInEditing(), nullptr);
    EXPECT_EQ(fieldInEditing()->placeholderText(), "Any window");
    EXPECT_TRUE(handed.empty());

    // Typing alone hands nothing on; only the Return that ends the editing does, once, with the
    // typed title.
    type("Inb");
    EXPECT_TRUE(handed.empty());
    send(fieldInEditing(), Qt::Key_Return);
    desk->runUntilIdle();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].back(), (GroupRule{"com.example.mail", "Inb", "Mail"}));
}

TEST_F(RuleListEditorTest, ANewRuleWhoseEditingEndsUntouchedIsHandedOnOnce) {
    make({});
    // add takes a bundle ID and skips the menu; the new rule still opens its title for editing.
    editor->add("com.example.notes");
    EXPECT_TRUE(handed.empty());
    // Tab ends the untouched title editing, and the rule goes on as added: empty title, the app's
    // name as its group.
    send(fieldInEditing(), Qt::Key_Tab);
    desk->runUntilIdle();
    ASSERT_GE(handed.size(), 1u);
    EXPECT_EQ(handed[0], (std::vector<GroupRule>{{"com.example.notes", "", "Notes"}}));
    // Tab went on to the group cell; ending that unchanged hands nothing more on.
    if (auto* field = fieldInEditing()) {
        send(field, Qt::Key_Return);
    }
    desk->runUntilIdle();
    EXPECT_EQ(handed.size(), 1u);
}

TEST_F(RuleListEditorTest, GroupNamesAreStoredTrimmedAndAnEmptyOneIsRefused) {
    make({{"com.example.notes", "", "Writing"}});
    edit(0, RuleListEditor::groupColumn);
    // The typed group has surrounding spaces and a tab: the rule handed on holds "Work" while the
    // cell keeps the text as typed.
    fieldInEditing()->setText(QStringLiteral("  Work\t"));
    send(fieldInEditing(), Qt::Key_Return);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0][0].group, "Work");
    EXPECT_EQ(cell(0, 2), "  Work\t");

    edit(0, RuleListEditor::groupColumn);
    // An empty group is refused: nothing more is handed on, the rule keeps "Work" and the cell is
    // set back to it.
    fieldInEditing()->setText(QString());
    send(fieldInEditing(), Qt::Key_Return);
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_EQ(editor->rules()[0].group, "Work");
    EXPECT_EQ(cell(0, 2), "Work");

    edit(0, RuleListEditor::titleColumn);
    fieldInEditing()->setText(QStringLiteral("Draft"));
    send(fieldInEditing(), Qt::Key_Return);
    edit(0, RuleListEditor::titleColumn);
    // A title, unlike a group, may be emptied: both the set and the cleared title are handed on,
    // three lists in all.
    fieldInEditing()->setText(QString());
    send(fieldInEditing(), Qt::Key_Return);
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[1][0].titleContains, "Draft");
    EXPECT_EQ(handed[2][0].titleContains, "");
}

TEST_F(RuleListEditorTest, AnAppMayHaveSeveralRulesAndDeleteRemovesOneButForwardDeleteDoesNot) {
    make({{"com.example.notes", "A", "One"}});
    editor->add("com.example.notes");
    // A second rule for the same app is kept beside the first; `handed` is cleared so only the
    // removal is counted below.
    send(fieldInEditing(), Qt::Key_Return);
    ASSERT_EQ(editor->rules().size(), 2u);
    EXPECT_EQ(editor->rules()[1], (GroupRule{"com.example.notes", "", "Notes"}));
    handed.clear();

    editor->table().selectRow(0);
    // Forward delete (Qt::Key_Delete) on the selected row leaves both rules; Backspace then
    // removes row 0 and hands on the one rule left.
    send(&editor->table(), Qt::Key_Delete);
    EXPECT_EQ(editor->rules().size(), 2u);
    send(&editor->table(), Qt::Key_Backspace);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], (std::vector<GroupRule>{{"com.example.notes", "", "Notes"}}));
    // After the removal the remove button is disabled.
    EXPECT_FALSE(editor->removeButton().isEnabled());
}

TEST_F(RuleListEditorTest, TheAddMenuOffersEveryRunningAppAndTheChooserTakesOne) {
    make({{"com.example.notes", "", "Notes"}});
    editor->addButton().click();
    auto menu = appkit::openMenu();
    ASSERT_TRUE(menu);
    std::vector<std::string> titles;
    for (const auto& item : menu->items) {
        titles.push_back(item.separator ? "-" : item.title);
    }
    // Mail and Notes are both offered, though Notes already has a rule; the separator reads as "-"
    // here.
    EXPECT_EQ(titles, (std::vector<std::string>{"Running Apps", "Mail", "Notes", "-", "Other…"}));
    // Index 4 is "Other…", which opens a file panel for a single choice.
    ASSERT_TRUE(menu->choose(4));
    desk->runUntilIdle();
    auto panels = appkit::openFilePanels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_FALSE(panels[0]->allowsMultipleSelection);
    const auto path = home->path() / "Sketch.app";
    // The bundle is made on disk and registered with the desk's services before the panel's
    // choice, so its bundle ID can be read when it is chosen.
    std::filesystem::create_directories(path);
    desk->services().addBundle(path.string(), {.bundleID = "com.example.sketch"});
    ASSERT_TRUE(panels[0]->choose({path.string()}));
    desk->runUntilIdle();
    ASSERT_EQ(editor->rules().size(), 2u);
    EXPECT_EQ(editor->rules()[1].bundleID, "com.example.sketch");
}

} // namespace
