/*
 * Tests for the settings window as a whole: which pane a showing opens, sidebar switching, height
 * fitting, the version footer, appearance colours and accessibility labels. The window is reached
 * through the fixture's controller, and pane changes go through the sidebar, select or show.
 * Height and top-edge checks read the window's frame, and animated resizes are let run by
 * advancing the fixture's desk clock. Colour and label checks walk every visible label or control
 * under the content view or the pane view.
 */
#include "SettingsFixture.h"

#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Window.h"
#include "platform/system/Bundle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSlider>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace corvane;
using Pane = ui::SettingsPane;

namespace {

class SettingsWindowTest : public test::SettingsFixture {
protected:
    double contentHeight() const { return controller->window().contentRect().height(); }
    // The frame's y plus its height, the edge that must stay put while the height changes.
    double topEdge() const {
        const auto frame = controller->window().frame();
        return frame.y() + frame.height();
    }
};

TEST_F(SettingsWindowTest, TheFirstShowingOpensTheGeneralPaneAndLaterOnesTheLastPaneShown) {
    open();
    auto& window = controller->window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isKeyWindow());
    EXPECT_EQ(controller->pane, Pane::general);
    EXPECT_EQ(window.title(), "General");
    EXPECT_EQ(window.frame().width(), 760);

    // After a close, show with no pane reopens the last pane shown (shortcuts), not the general
    // pane.
    controller->show(Pane::shortcuts);
    window.performClose();
    EXPECT_FALSE(window.isVisible());
    controller->show();
    EXPECT_EQ(controller->pane, Pane::shortcuts);
    EXPECT_EQ(window.title(), "Shortcuts");
    EXPECT_TRUE(window.isVisible());
}

TEST_F(SettingsWindowTest, TheSidebarSwitchesPanesAndTheRowOnShowDoesNothing) {
    open();
    auto& sidebar = controller->sidebar();
    ASSERT_EQ(sidebar.rowCount(), 3);
    EXPECT_EQ(platform::appkit::accessibility(&sidebar)->label, "Settings");

    sidebar.selectRow(1);
    EXPECT_EQ(controller->pane, Pane::grouping);
    EXPECT_EQ(controller->window().title(), "Grouping");
    QWidget* shown = controller->paneView();
    // Selecting the row already shown keeps the same pane view rather than building a new one.
    sidebar.selectRow(1);
    EXPECT_EQ(controller->paneView(), shown);

    sidebar.selectRow(2);
    EXPECT_EQ(controller->pane, Pane::shortcuts);
    EXPECT_NE(controller->paneView(), shown);
}

TEST_F(SettingsWindowTest, TheWindowFitsItsHeightToEachPaneKeepingItsTopEdge) {
    open();
    // Panes are visited in an order that both grows and shrinks the window.
    for (const auto pane : {Pane::grouping, Pane::general, Pane::shortcuts}) {
        const double top = topEdge();
        controller->select(pane);
        // A visible window animates to its new height.
        desk->advance(std::chrono::seconds(1));
        // 760 minus 180 and 48 gives 532, the width the pane's layout is measured at. A layout
        // with height-for-width is asked for its height at that width; otherwise its size hint is
        // used.
        const int width = 760 - 180 - 48;
        auto* layout = controller->paneView()->layout();
        const int fitting = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                        : layout->totalSizeHint().height();
        // The content height is the fitting height plus 40, but never under 320: a fitting height
        // of 250 gives 320, and 400 gives 440.
        EXPECT_NEAR(contentHeight(), std::max(320.0, fitting + 40.0), 0.5) << int(pane);
        EXPECT_NEAR(topEdge(), top, 0.5) << int(pane);
        // The pane is shown whole: nothing below the window's bottom edge.
        EXPECT_LE(controller->paneView()->geometry().bottom(), int(contentHeight())) << int(pane);
    }
}

// The version is read from the main bundle's short version string. With an empty bundle, selecting
// a pane re-reads it and the line becomes empty.
TEST_F(SettingsWindowTest, TheVersionLineReadsTheBundle) {
    platform::bundle::Bundle bundle;
    bundle.isApplication = true;
    bundle.info["CFBundleShortVersionString"] = "2.4.1";
    desk->services().setMainBundle(bundle);
    open();
    EXPECT_EQ(controller->versionLine(), "Corvane 2.4.1");
    EXPECT_EQ(controller->footer().text(), "Corvane 2.4.1");

    desk->services().setMainBundle({});
    controller->select(Pane::grouping);
    EXPECT_EQ(controller->versionLine(), std::nullopt);
    EXPECT_EQ(controller->footer().text(), "");
}

// Every text of the window follows its appearance: light on the dark window, also after a switch while a pane
// shows and for key-grid rows made later.
TEST_F(SettingsWindowTest, EveryTextFollowsTheAppearance) {
    // A label counts as light when its window-text lightness is above 0.5. It must be light
    // exactly when the appearance is dark, except inside the selected sidebar row. Text fields
    // follow the same rule with their text colour.
    const auto checkTexts = [this](bool dark, const char* when) {
        // Views added to the shown window show from the event loop.
        QCoreApplication::sendPostedEvents();
        std::vector<QWidget*> texts;
        for (auto* label : controller->window().contentView()->findChildren<QLabel*>()) {
            if (label->isVisibleTo(controller->window().contentView()) && !label->text().isEmpty()) {
                texts.push_back(label);
            }
        }
        // More than three visible texts are required so the check cannot pass on a nearly empty
        // view.
        ASSERT_GT(texts.size(), 3u) << when;
        for (auto* text : texts) {
            const QColor colour = text->palette().color(QPalette::WindowText);
            // The selected sidebar row is white on the accent colour in either appearance.
            const bool selectedRow =
                controller->sidebar().cellWidget(int(controller->pane), 0)->isAncestorOf(text);
            const bool light = selectedRow || dark;
            EXPECT_EQ(colour.lightnessF() > 0.5, light)
                << when << ": " << static_cast<QLabel*>(text)->text().toStdString();
        }
        for (auto* field : controller->paneView()->findChildren<QLineEdit*>()) {
            EXPECT_EQ(field->palette().color(QPalette::Text).lightnessF() > 0.5, dark) << when;
        }
    };
    open(Pane::shortcuts);
    checkTexts(false, "light");
    controller->window().setAppearance(platform::appkit::Appearance::darkAqua);
    desk->runUntilIdle();
    checkTexts(true, "switched to dark");
    auto* numbers = control<QAbstractButton>("Use 1–9 to jump to a tab");
    ASSERT_NE(numbers, nullptr);
    // Two clicks leave the setting as it was but rebuild the key grid, so its new labels must pick
    // up the dark colours too.
    numbers->click();
    numbers->click();
    checkTexts(true, "key grid rebuilt");
    for (const auto pane : {Pane::general, Pane::grouping}) {
        controller->select(pane);
        checkTexts(true, pane == Pane::general ? "general" : "grouping");
    }
}

// Every control of every pane can be told apart by a screen reader.
TEST_F(SettingsWindowTest, EveryControlHasAnAccessibleLabel) {
    // A control is any visible button, combo box, slider or table view, and each pane must have
    // more than five of them.
    open();
    for (const auto pane : {Pane::general, Pane::grouping, Pane::shortcuts}) {
        controller->select(pane);
        int controls = 0;
        for (auto* widget : controller->paneView()->findChildren<QWidget*>()) {
            const bool isControl = dynamic_cast<QAbstractButton*>(widget) ||
                                   dynamic_cast<QComboBox*>(widget) || dynamic_cast<QSlider*>(widget) ||
                                   dynamic_cast<QTableView*>(widget);
            if (!isControl || widget->isHidden()) {
                continue;
            }
            ++controls;
            const auto* element = platform::appkit::accessibility(widget);
            ASSERT_NE(element, nullptr) << int(pane) << " " << widget->metaObject()->className();
            EXPECT_FALSE(element->label.empty()) << int(pane) << " " << widget->metaObject()->className();
        }
        EXPECT_GT(controls, 5) << int(pane);
    }
}

} // namespace
