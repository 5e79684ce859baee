// Title rules edited in the settings window as a person does it: clicks and keys through the window server.
#include "SettingsFixture.h"

#include "CorvaneUI/settings/RuleListEditor.h"
#include "platform/appkit/Appearance.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/WindowHost.h"
#include "platform/workspace/Workspace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace corvane;
namespace appkit = platform::appkit;
using core::GroupRule;
using ui::RuleListEditor;
using Pane = ui::SettingsPane;

namespace {

class RuleEditingTest : public test::SettingsFixture {
protected:
    RuleListEditor& editor() const {
        for (auto* widget : controller->paneView()->findChildren<QWidget*>()) {
            if (auto* found = dynamic_cast<RuleListEditor*>(widget)) {
                return *found;
            }
        }
        throw std::logic_error("no rule editor");
    }
    QLineEdit* field() const { return editor().table().viewport()->findChild<QLineEdit*>(); }
    bool editing() const { return field() && field()->isVisible(); }
    std::vector<GroupRule> stored() const { return store->settings().rules; }

    // Where a point of a view of the settings window is on the screen.
    Point onScreen(const QWidget* view, QPoint at) const {
        const QPoint inWindow = view->mapTo(controller->window().host(), at);
        const Rect frame = controller->window().serverFrame();
        return {frame.x() + inWindow.x(), frame.y() + inWindow.y()};
    }
    void click(Point at, int clicks = 1) {
        desk->mouseDown(at, clicks);
        desk->mouseUp(at, clicks);
        desk->runUntilIdle();
    }
    void click(const QWidget* view) { click(onScreen(view, view->rect().center())); }
    void doubleClickCell(int row, int column) {
        auto& table = editor().table();
        const QPoint centre = table.visualRect(table.model()->index(row, column)).center();
        click(onScreen(table.viewport(), centre));
        click(onScreen(table.viewport(), centre), 2);
    }
    void type(const std::vector<int>& keys) {
        for (int key : keys) {
            desk->keyDown(appkit::keyCodeOf(key));
            desk->keyUp(appkit::keyCodeOf(key));
            desk->runUntilIdle();
        }
    }
    // Adds a rule for Mail from the add button's menu, as a user does; its title opens for editing.
    void addRuleForMail() {
        click(&editor().addButton());
        auto menu = appkit::openMenu();
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->items[1].title, "Mail");
        ASSERT_TRUE(menu->choose(1));
        desk->runUntilIdle();
        ASSERT_TRUE(editing());
    }
    // The list of applications grouped by themselves.
    QTableWidget* applicationList() const {
        for (auto* table : controller->paneView()->findChildren<QTableWidget*>()) {
            if (table != &editor().table()) {
                return table;
            }
        }
        return nullptr;
    }
    // The first row of the sidebar (the general pane).
    void clickGeneralInSidebar() {
        auto& sidebar = controller->sidebar();
        click(onScreen(sidebar.viewport(), sidebar.visualRect(sidebar.model()->index(0, 0)).center()));
    }

    static inline const std::vector<int> inb{Qt::Key_I, Qt::Key_N, Qt::Key_B};
};

TEST_F(RuleEditingTest, EscapeTakesANewRuleBackAndStoresNothing) {
    preset([](core::Settings& s) { s.rules = {{"com.example.notes", "Draft", "Writing"}}; });
    open(Pane::grouping);
    addRuleForMail();
    type(inb);

    type({Qt::Key_Escape});

    EXPECT_FALSE(editing());
    EXPECT_EQ(editor().table().rowCount(), 1);
    EXPECT_EQ(editor().rules(), (std::vector<GroupRule>{{"com.example.notes", "Draft", "Writing"}}));
    EXPECT_EQ(stored(), (std::vector<GroupRule>{{"com.example.notes", "Draft", "Writing"}}));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(editor().note().isHidden()) << "the user took it back; nothing to tell";
}

TEST_F(RuleEditingTest, EscapeOnAnExistingRuleRestoresIt) {
    preset([](core::Settings& s) { s.rules = {{"com.example.notes", "Draft", "Writing"}}; });
    open(Pane::grouping);
    doubleClickCell(0, RuleListEditor::titleColumn);
    ASSERT_TRUE(editing());
    type({Qt::Key_Backspace, Qt::Key_X});

    type({Qt::Key_Escape});

    EXPECT_FALSE(editing());
    EXPECT_EQ(editor().table().item(0, RuleListEditor::titleColumn)->text(), "Draft");
    EXPECT_EQ(stored(), (std::vector<GroupRule>{{"com.example.notes", "Draft", "Writing"}}));
    EXPECT_EQ(changes, 0);
}

// The field loses the focus when the user goes elsewhere: a rule with a title is kept then, wherever the
// user went.
TEST_F(RuleEditingTest, AHalfTypedNewRuleIsStoredWhenTheUserGoesElsewhere) {
    struct Case {
        const char* where;
        std::function<void()> goElsewhere;
    };
    const Case cases[] = {
        {"the sidebar", [this] { clickGeneralInSidebar(); }},
        {"the close button",
         [this] {
             const QRect close = controller->window().host()->closeButtonRect();
             click(onScreen(controller->window().host(), close.center()));
         }},
        {"another list", [this] { click(applicationList()); }},
    };
    for (const auto& c : cases) {
        preset([](core::Settings& s) { s.rules = {}; });
        open(Pane::grouping);
        addRuleForMail();
        type(inb);

        c.goElsewhere();

        EXPECT_EQ(stored(), (std::vector<GroupRule>{{"com.example.mail", "inb", "Mail"}})) << c.where;
        controller.reset();
    }
}

// An empty title would group every window of the application at once: a new rule left without one is
// dropped, and the editor says so.
TEST_F(RuleEditingTest, ANewRuleLeftWithoutATitleIsDroppedVisibly) {
    open(Pane::grouping);
    addRuleForMail();

    click(applicationList());

    EXPECT_EQ(editor().table().rowCount(), 0);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(editor().note().isVisible());
    EXPECT_EQ(editor().note().text(), "The rule without a title wasn’t kept.");
    EXPECT_EQ(desk->announcements().back().text, "The rule without a title wasn’t kept.");

    clickGeneralInSidebar();
    EXPECT_TRUE(stored().empty());
}

// The add button takes no focus: adding another rule ends the editing of the one before, which goes when
// it has no title, while the new one opens for editing.
TEST_F(RuleEditingTest, AddingAnotherRuleEndsTheEditingOfTheOneBefore) {
    open(Pane::grouping);
    addRuleForMail();
    click(&editor().addButton());
    auto menu = appkit::openMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items[2].title, "Notes");
    ASSERT_TRUE(menu->choose(2));
    desk->runUntilIdle();

    EXPECT_EQ(editor().rules(), (std::vector<GroupRule>{{"com.example.notes", "", "Notes"}}));
    EXPECT_EQ(editor().table().rowCount(), 1);
    EXPECT_TRUE(editing());
    EXPECT_TRUE(editor().note().isVisible());
    type(inb);
    type({Qt::Key_Return});
    EXPECT_EQ(stored(), (std::vector<GroupRule>{{"com.example.notes", "inb", "Notes"}}));
}

// The field over the cell is transparent: once the user types, the cell's "Any window" must not show
// through.
TEST_F(RuleEditingTest, TheTitleCellShowsTheTypedTextWithoutThePlaceholderUnderIt) {
    open(Pane::grouping);
    addRuleForMail();
    type({Qt::Key_I});
    controller->window().displayIfNeeded();

    auto& table = editor().table();
    const QRect cell = table.visualRect(table.model()->index(0, RuleListEditor::titleColumn));
    // Past the typed "i", where the placeholder's later letters would be.
    const Point from = onScreen(table.viewport(), cell.topLeft());
    const Rect frame = controller->window().serverFrame();
    const QImage& image = controller->window().image();
    const double scale = image.devicePixelRatio();
    const QColor background = image.pixelColor(int((from.x - frame.x() + cell.width() - 6) * scale),
                                               int((from.y - frame.y() + cell.height() / 2.0) * scale));
    int differing = 0;
    for (double x = from.x - frame.x() + 20; x < from.x - frame.x() + 70; x += 0.5) {
        for (double y = from.y - frame.y() + 4; y < from.y - frame.y() + cell.height() - 4; y += 0.5) {
            if (image.pixelColor(int(x * scale), int(y * scale)) != background) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// The new rule's row is selected while its title is typed: the field shows the hint and the typed text on
// a field's own background, not on the row's selection colour, where the hint's faint grey did not read.
TEST_F(RuleEditingTest, TheTitleBeingTypedReadsOnTheFieldsOwnBackgroundInBothAppearances) {
    for (const auto look : {appkit::Appearance::aqua, appkit::Appearance::darkAqua}) {
        open(Pane::grouping);
        controller->window().setAppearance(look);
        desk->runUntilIdle();
        addRuleForMail();
        controller->window().display();

        auto& table = editor().table();
        ASSERT_TRUE(table.selectionModel()->isRowSelected(table.rowCount() - 1));
        const QRect cell =
            table.visualRect(table.model()->index(table.rowCount() - 1, RuleListEditor::titleColumn));
        const Point from = onScreen(table.viewport(), cell.topLeft());
        const Rect frame = controller->window().serverFrame();
        const QImage& image = controller->window().image();
        const double scale = image.devicePixelRatio();
        const auto at = [&](double x, double y) {
            return image.pixelColor(int((from.x - frame.x() + x) * scale),
                                    int((from.y - frame.y() + y) * scale));
        };
        // Past the hint's end, halfway down.
        EXPECT_EQ(
            at(cell.width() - 6, cell.height() / 2.0).name().toStdString(),
            appkit::systemColor(appkit::SystemColor::textBackground).resolved(look).name().toStdString())
            << (look == appkit::Appearance::darkAqua ? "dark" : "light");
        int hint = 0;
        for (double x = 4; x < cell.width() / 2.0; x += 0.5) {
            if (at(x, cell.height() / 2.0) != at(cell.width() - 6, cell.height() / 2.0)) {
                ++hint;
            }
        }
        EXPECT_GT(hint, 0) << (look == appkit::Appearance::darkAqua ? "dark" : "light") << ": the hint shows";
        type({Qt::Key_Escape});
        controller.reset();
    }
}

// The selected row's application name is drawn in the selected text colour, as the group name beside it
// is, not in the label colour of the rows around it.
TEST_F(RuleEditingTest, TheSelectedRowsApplicationNameIsDrawnLikeTheRestOfTheRow) {
    for (const auto look : {appkit::Appearance::aqua, appkit::Appearance::darkAqua}) {
        open(Pane::grouping);
        controller->window().setAppearance(look);
        desk->runUntilIdle();
        addRuleForMail();
        type({Qt::Key_Return});
        // The views of the rows before the reload are let go of when the main loop turns, which these tests
        // have none of.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        controller->window().display();

        auto& table = editor().table();
        const int row = table.rowCount() - 1;
        ASSERT_TRUE(table.selectionModel()->isRowSelected(row, QModelIndex()));
        auto* cell = table.cellWidget(row, RuleListEditor::appColumn);
        ASSERT_TRUE(cell);
        auto* name = cell->findChild<QLabel*>(QStringLiteral("name"));
        ASSERT_TRUE(name);
        const Point from = onScreen(name, {0, 0});
        const Rect frame = controller->window().serverFrame();
        const QImage& image = controller->window().image();
        const double scale = image.devicePixelRatio();
        double lightest = 0;
        for (double y = 0; y < name->height(); y += 0.5) {
            for (double x = 0; x < name->width(); x += 0.5) {
                lightest = std::max(lightest, double(image
                                                         .pixelColor(int((from.x - frame.x() + x) * scale),
                                                                     int((from.y - frame.y() + y) * scale))
                                                         .lightnessF()));
            }
        }
        EXPECT_GT(lightest, 0.95) << (look == appkit::Appearance::darkAqua ? "dark" : "light");
        controller.reset();
    }
}

} // namespace
