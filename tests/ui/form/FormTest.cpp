/*
 * Tests of the form helpers: rows, sections, stacks and padded views are laid out off screen at
 * chosen widths, and the geometry of their parts is checked, along with accessibility labels,
 * button actions, modifier symbols, the list of running applications and label trimming. placed
 * takes ownership of the row it measures, so each row is freed when the check ends. Widths use
 * QRect::right, the last pixel, which is one less than left plus width.
 */
#include "support/DesktopFixture.h"

#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/form/GroupBox.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "support/WidgetSearch.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;
using core::Modifier;

namespace {

class FormTest : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        platform::appkit::ensureApplication();
    }

    // The control's place in its row once the row is laid out at `width`.
    static QRect placed(QWidget* row, QWidget* control, int width) {
        // Owning the row frees it and its control when the helper returns; the control's geometry
        // is read before that.
        std::unique_ptr<QWidget> owner(row);
        // The row is never shown, so activate applies the layout at once at its preferred height.
        row->resize(width, row->sizeHint().height());
        row->layout()->activate();
        return QRect(control->mapTo(row, QPoint(0, 0)), control->size());
    }
    static int separators(QWidget* view) {
        // Only frames with the object name "separator" are counted.
        return int(view->findChildren<QFrame*>(QStringLiteral("separator")).size());
    }
};

TEST_F(FormTest, AStackedRowWithoutLabelsPutsItsControlTenPointsBelowTheTop) {
    auto* control = new QWidget;
    control->setMinimumSize(100, 40);
    EXPECT_EQ(placed(ui::formRow(std::nullopt, control, std::nullopt, true), control, 400).top(), 10);
}

TEST_F(FormTest, AStackedRowStretchesItsControlButLeavesAGridAtItsOwnWidth) {
    auto* list = new QWidget;
    list->setMinimumSize(100, 40);
    // The control stretches to a 12-point trailing margin, and right() is the last pixel: 500 - 12
    // - 1 = 487.
    EXPECT_EQ(placed(ui::formRow(QStringLiteral("Apps"), list, std::nullopt, true), list, 500).right(),
              500 - 12 - 1);

    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    auto* cell = new QWidget;
    cell->setFixedSize(60, 20);
    layout->addWidget(cell, 0, 0);
    const QRect at = placed(ui::formRow(std::nullopt, grid, std::nullopt, true), grid, 500);
    // A grid keeps the 12-point leading margin but stays near its 60-point cell instead of
    // spreading over 500.
    EXPECT_EQ(at.left(), 12);
    EXPECT_LT(at.width(), 200);
}

TEST_F(FormTest, ASideBySideRowIsNeverLowerThanThirtySixPointsAndLabelsItsControl) {
    auto* control = new QWidget;
    control->setFixedSize(30, 16);
    std::unique_ptr<QWidget> row(ui::formRow(QStringLiteral("Launch at login"), control));
    // A 16-point control would give a lower row, and 36 is the floor both as a size hint and as a
    // minimum.
    EXPECT_GE(row->sizeHint().height(), 36);
    EXPECT_GE(row->minimumHeight(), 36);
    ASSERT_NE(platform::appkit::accessibility(control), nullptr);
    EXPECT_EQ(platform::appkit::accessibility(control)->label, "Launch at login");
    row->resize(400, 36);
    row->layout()->activate();
    // The control sits against the same 12-point trailing margin as in stacked rows.
    EXPECT_EQ(control->geometry().right(), 400 - 12 - 1);
}

// A title takes the width its text needs, up to the row's limit (280 points beside the control, 480 above
// it), wraps beyond it, and always gets the height of the lines it wraps into.
TEST_F(FormTest, ARowTitleKeepsToOneLineUpToItsLimitAndIsNeverCut) {
    struct Case {
        const char* title;
        bool stacked;
        int limit;
    };
    const Case cases[] = {
        {"Open at login", false, 280},
        {"Gruppen beim Öffnen von Corvane wiederherstellen, auch nach einem Neustart", false, 280},
        {"Auto-group new windows from", true, 480},
        {"Neue Fenster automatisch gruppieren von Programmen, deren Fenster sich beim Start selbst öffnen",
         true, 480},
    };
    constexpr int rowWidth = 508;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto* control = new QWidget;
        control->setFixedSize(40, 20);
        std::unique_ptr<QWidget> row(
            ui::formRow(QString::fromUtf8(c.title), control, std::nullopt, c.stacked));
        auto* layout = row->layout();
        // A label that wraps reports height for width, so the row takes the height its layout
        // needs at 508 instead of its plain hint.
        row->resize(rowWidth, layout->hasHeightForWidth() ? layout->totalHeightForWidth(rowWidth)
                                                          : layout->totalSizeHint().height());
        layout->activate();
        // Nested layouts of a widget not on screen wait for the event loop: lay them out now, outside in.
        for (auto* child : row->findChildren<QWidget*>()) {
            if (child->layout()) {
                child->layout()->activate();
            }
        }
        auto* label = row->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        const int natural = label->fontMetrics().horizontalAdvance(QString::fromUtf8(c.title));
        // The width is the text's natural advance capped at the limit, within 2 points.
        EXPECT_NEAR(label->width(), std::min(natural, c.limit), 2);
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the wrapped lines are cut";
        // Under two line spacings means a single line, which must hold exactly when the natural
        // width fits the limit.
        const bool oneLine = label->height() < 2 * label->fontMetrics().lineSpacing();
        EXPECT_EQ(oneLine, natural <= c.limit);
    }
}

TEST_F(FormTest, ASectionDividesItsRowsWithOneLineBetweenEachPair) {
    std::unique_ptr<QWidget> one(ui::formSection(std::nullopt, {new QWidget}));
    // A single row gets no separator; an untitled section is itself the GroupBox and has no
    // accessibility element.
    EXPECT_EQ(separators(one.get()), 0);
    EXPECT_NE(dynamic_cast<ui::GroupBox*>(one.get()), nullptr);
    EXPECT_EQ(platform::appkit::accessibility(one.get()), nullptr);

    std::unique_ptr<QWidget> three(ui::formSection(std::nullopt, {new QWidget, new QWidget, new QWidget}));
    // Three rows get two separators, one between each neighbouring pair.
    EXPECT_EQ(separators(three.get()), 2);
}

TEST_F(FormTest, ACaptionedSectionIsAGroupLabelledWithItsTitle) {
    std::unique_ptr<QWidget> section(ui::formSection(QStringLiteral("Startup"), {new QWidget}));
    // descendant tests each child with dynamic_cast, which findChild cannot do for a class without
    // the meta-object macro.
    auto* box = test::descendant<ui::GroupBox>(section.get());
    ASSERT_NE(box, nullptr);
    const auto* element = platform::appkit::accessibility(box);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role, "AXGroup");
    EXPECT_EQ(element->label, "Startup");
    ASSERT_NE(section->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(section->findChild<QLabel*>()->text(), "Startup");
}

TEST_F(FormTest, AnEmptyStackTakesNoFootnote) {
    // With no rows the footnote is left out; with one row it is kept.
    std::unique_ptr<QWidget> empty(ui::formStack({}, new QLabel(QStringLiteral("note"))));
    EXPECT_EQ(empty->findChild<QLabel*>(), nullptr);
    std::unique_ptr<QWidget> stack(ui::formStack({new QWidget}, new QLabel(QStringLiteral("note"))));
    EXPECT_NE(stack->findChild<QLabel*>(), nullptr);
}

TEST_F(FormTest, APaddedViewKeepsItsSizeUnlessItFills) {
    for (const bool fill : {false, true}) {
        auto* view = new QWidget;
        view->setMinimumSize(50, 20);
        view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        std::unique_ptr<QWidget> container(
            ui::paddedView(view, {.top = 5, .leading = 7, .bottom = 9, .trailing = 11}, fill));
        container->resize(300, 200);
        container->layout()->activate();
        EXPECT_EQ(view->geometry().topLeft(), QPoint(7, 5)) << fill;
        if (fill) {
            EXPECT_EQ(view->geometry().size(), QSize(300 - 7 - 11, 200 - 5 - 9));
        } else {
            // When not filling, a view with a preferred size policy stays narrower than the 282
            // points it could take.
            EXPECT_LT(view->width(), 300 - 7 - 11);
        }
    }
}

TEST_F(FormTest, AButtonRunsItsActionWhenClickedOrPressedByAccessibility) {
    int presses = 0;
    std::unique_ptr<QPushButton> button(ui::makeButton(QStringLiteral("Export…"), [&] { ++presses; }));
    EXPECT_EQ(button->text(), "Export…");
    // One click and one accessibility press must each run the action, so presses reaches 2.
    button->click();
    EXPECT_TRUE(platform::appkit::performAccessibilityAction(button.get(), platform::appkit::pressAction));
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(platform::appkit::accessibility(button.get())->label, "Export…");
}

TEST_F(FormTest, ModifierSymbolsComeInTheFixedOrder) {
    // Control, option, shift and command come in that order whatever order they are given in.
    EXPECT_EQ(ui::modifierSymbols({Modifier::command, Modifier::control}), "⌃⌘");
    EXPECT_EQ(ui::modifierSymbols({Modifier::shift, Modifier::option, Modifier::control, Modifier::command}),
              "⌃⌥⇧⌘");
    EXPECT_EQ(ui::modifierSymbols({}), "");
}

TEST_F(FormTest, RunningAppsListsEachRegularOtherApplicationOnceByName) {
    using platform::workspace::ActivationPolicy;
    // The accessory agent, the excluded bundle ID, the app without a bundle ID and the second
    // alpha 10 are dropped. Names sort ignoring case and comparing numbers by value, so Alpha 9
    // comes before alpha 10.
    desk->addApp({.pid = 601, .bundleID = "com.example.zeta", .name = "Zeta"});
    desk->addApp({.pid = 602, .bundleID = "com.example.alpha", .name = "alpha 10"});
    desk->addApp({.pid = 603, .bundleID = "com.example.alpha", .name = "alpha 10"});
    desk->addApp({.pid = 604, .bundleID = "com.example.beta", .name = "Alpha 9"});
    desk->addApp({.pid = 605,
                  .bundleID = "com.example.agent",
                  .name = "Agent",
                  .policy = ActivationPolicy::accessory});
    desk->addApp({.pid = 606, .bundleID = "com.example.hidden", .name = "Hidden"});
    desk->addApp({.pid = 607, .name = "No Bundle"});
    desk->runUntilIdle();

    std::vector<std::string> names;
    for (const auto& app : ui::runningApps({"com.example.hidden"})) {
        names.push_back(app.localizedName);
        EXPECT_NE(app.bundleID, platform::workspace::currentApplication().bundleID);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha 9", "alpha 10", "Zeta"}));
}

TEST_F(FormTest, TheFrontmostOtherAppIsNoneWhileThisApplicationIsInFront) {
    desk->addApp({.pid = 601, .bundleID = "com.example.notes", .name = "Notes"});
    desk->activate(601);
    desk->runUntilIdle();
    // Notes is in front, so it is reported; once this application activates, no other app is in
    // front and the result is nullopt.
    ASSERT_TRUE(ui::frontmostOtherApp());
    EXPECT_EQ(ui::frontmostOtherApp()->pid, 601);
    platform::appkit::activate();
    desk->runUntilIdle();
    EXPECT_EQ(ui::frontmostOtherApp(), std::nullopt);
}

TEST_F(FormTest, LabelsAreTrimmedOfColonsAndSpace) {
    // Colons, the full-width one included, and surrounding space are trimmed. withoutColons strips
    // only colons at the ends, so "Apps: " keeps its colon because a space follows it.
    EXPECT_EQ(ui::trimmedLabel(QStringLiteral(" Tab close button: ")), "Tab close button");
    EXPECT_EQ(ui::trimmedLabel(QStringLiteral("言語：")), "言語");
    EXPECT_EQ(ui::withoutColons(QStringLiteral("Apps: ")), "Apps: ");
    EXPECT_EQ(ui::withoutColons(QStringLiteral(":Apps:")), "Apps");
}

} // namespace
