/*
 * Tests the window picker, which lists candidate windows as checkboxes and reports the ticked
 * window numbers through a callback, and its use from the strip's plus button. The fixture builds
 * candidates numbered from 50 and a picker whose wording sets a minimum of two ticks, appending
 * each report to picked. Each test calls view() before reading the picker's widgets. The strip
 * tests give the strip candidates and an onAdd handler, tap the plus button, and check that the
 * popover opens and then closes after adding.
 */
#include "StripFixture.h"

#include "CorvaneUI/strip/WindowPicker.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"

#include "platform/appkit/SystemColor.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace corvane;
using ui::WindowCandidate;
using ui::WindowPicker;

namespace {

class WindowPickerTest : public StripFixture {
protected:
    // Candidate i gets number 50 + i and application "Notes", with an empty title for i = 0 and
    // "Page i" otherwise; count 3 gives 50 untitled, 51 "Page 1" and 52 "Page 2".
    static std::vector<WindowCandidate> windows(int count) {
        std::vector<WindowCandidate> list;
        for (int i = 0; i < count; ++i) {
            list.push_back({std::uint32_t(50 + i), "Notes", i == 0 ? "" : "Page " + std::to_string(i), {}});
        }
        return list;
    }
    // The trailing 2 in the wording is the minimum number of ticks; the other three strings are
    // its texts, the third being the empty text.
    std::unique_ptr<WindowPicker> statusPicker(int count) {
        return std::make_unique<WindowPicker>(
            windows(count), WindowPicker::Wording{"Choose", "Group", "Open two", 2},
            [this](std::vector<std::uint32_t> chosen) { picked.push_back(chosen); });
    }
    std::vector<std::vector<std::uint32_t>> picked;
};

} // namespace

// A single candidate is below the minimum of two, so only the empty text shows and no checkboxes
// are built.
TEST_F(WindowPickerTest, TooFewCandidatesShowOnlyTheEmptyText) {
    auto picker = statusPicker(1);
    picker->view();
    ASSERT_TRUE(picker->emptyLabel());
    EXPECT_EQ(picker->emptyLabel()->text(), "Open two");
    EXPECT_TRUE(picker->checkboxes().empty());
}

TEST_F(WindowPickerTest, TheButtonActsOnlyWithTheMinimumTickedAndReportsInListOrder) {
    auto picker = statusPicker(3);
    picker->view();
    ASSERT_EQ(picker->checkboxes().size(), 3u);
    EXPECT_FALSE(picker->addButton().isEnabled());
    // One tick is below the minimum: the button stays disabled, and calling add() directly, as
    // Return would, reports nothing.
    picker->checkboxes()[2]->setChecked(true);
    EXPECT_FALSE(picker->addButton().isEnabled());
    picker->add(); // Return with the button disabled
    EXPECT_TRUE(picker.get() && picked.empty());
    picker->checkboxes()[0]->setChecked(true);
    EXPECT_TRUE(picker->addButton().isEnabled());
    picker->addButton().click();
    ASSERT_EQ(picked.size(), 1u);
    // Rows 2 and 0 were ticked in that order, yet the report lists 50 before 52, following the
    // list order.
    EXPECT_EQ(picked[0], (std::vector<std::uint32_t>{50, 52}));
    picker->checkboxes()[0]->setChecked(false);
    EXPECT_FALSE(picker->addButton().isEnabled());
}

TEST_F(WindowPickerTest, TheListShowsTenRowsAtMost) {
    auto many = statusPicker(14);
    many->view();
    // 14 candidates are capped at ten rows: 240 / 10 = 24 points per row, and three rows give 3 *
    // 24 = 72.
    EXPECT_EQ(many->listHeight(), 240);
    auto few = statusPicker(3);
    few->view();
    EXPECT_EQ(few->listHeight(), 72);
}

TEST_F(WindowPickerTest, RowsAreLabelledByApplicationAndTitle) {
    auto picker = statusPicker(2);
    picker->view();
    EXPECT_EQ(platform::appkit::accessibility(picker->checkboxes()[0])->label, "Notes");
    // The label is the application name alone for an empty title, otherwise the name and the title
    // joined by ", ".
    EXPECT_EQ(platform::appkit::accessibility(picker->checkboxes()[1])->label, "Notes, Page 1");
}

// The application's name in medium weight, the window's title after it in the secondary colour; the row is
// cut at its end, and a click anywhere on it ticks the box.
TEST_F(WindowPickerTest, RowsShowTheNameInMediumAndTheTitleInTheSecondaryColour) {
    // The 200-character title forces the title label to be cut.
    std::vector<WindowCandidate> list = {
        {50, "Notes", "", {}}, {51, "Notes", "Page 1", {}}, {52, "Notes", std::string(200, 'x'), {}}};
    WindowPicker picker(list, WindowPicker::Wording{"Choose", "Group", "Open two", 2}, [](auto) {});
    picker.view();
    ASSERT_EQ(picker.checkboxes().size(), 3u);
    const auto label = [&](int row, const char* name) {
        return picker.checkboxes()[std::size_t(row)]->findChild<QLabel*>(QLatin1String(name));
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Each checkbox has no text of its own; its row is drawn by child labels found by the
        // object names "icon", "appName" and "title".
        EXPECT_TRUE(picker.checkboxes()[std::size_t(row)]->text().isEmpty());
        ASSERT_NE(label(row, "icon"), nullptr);
        // No icon is supplied, yet the icon label still holds a pixmap.
        EXPECT_FALSE(label(row, "icon")->pixmap().isNull()) << "no icon: the generic application icon";
        auto* name = label(row, "appName");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "  Notes");
        EXPECT_EQ(name->font().pixelSize(), 13);
        EXPECT_EQ(name->font().weight(), QFont::Medium);
    }
    EXPECT_EQ(label(0, "title"), nullptr) << "an empty title shows nothing after the name";
    auto* title = label(1, "title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "  Page 1");
    EXPECT_EQ(title->font().pixelSize(), 13);
    EXPECT_EQ(title->font().weight(), QFont::Normal);
    // The secondary label colour is resolved for the light appearance as #AARRGGBB, and that
    // string must appear in the title label's style sheet.
    const QString secondary = platform::appkit::systemColor(platform::appkit::SystemColor::secondaryLabel)
                                  .resolved(platform::appkit::Appearance::aqua)
                                  .name(QColor::HexArgb);
    EXPECT_TRUE(title->styleSheet().contains(secondary)) << title->styleSheet().toStdString();

    auto* longTitle = label(2, "title");
    ASSERT_NE(longTitle, nullptr);
    // The cut title ends in an ellipsis, and the name and title advances together fit within
    // rowWidth - 16.
    EXPECT_TRUE(longTitle->text().endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(label(2, "appName")->font()).horizontalAdvance(label(2, "appName")->text()) +
                  QFontMetricsF(longTitle->font()).horizontalAdvance(longTitle->text()),
              WindowPicker::rowWidth - 16);

    auto* box = picker.checkboxes()[1];
    // A point 20 from the row's right end at half its height lies over the title, not the box; a
    // press and release sent there must still tick it.
    const QPointF onTheTitle(WindowPicker::rowWidth - 20, WindowPicker::rowHeight / 2.0);
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, onTheTitle, box->mapToGlobal(onTheTitle), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &event);
    }
    EXPECT_TRUE(box->isChecked());
}

TEST_F(WindowPickerTest, ThePlusButtonOffersTheCandidatesAndAddsTheChosenWindows) {
    showStrip(400, tabs(2), 0);
    std::vector<std::uint32_t> added;
    strip->candidates = [] { return windows(2); };
    strip->onAdd = [&](std::vector<std::uint32_t> chosen) { added = chosen; };
    click(strip->plusButton().geometry().center().x());
    ASSERT_TRUE(strip->popover());
    EXPECT_TRUE(strip->popover()->isShown());

    auto picker = strip->windowPicker();
    picker->view();
    // Ticking one row is enough for the strip's picker: add() reports 51 and hides the popover.
    picker->checkboxes()[1]->setChecked(true);
    picker->add();
    EXPECT_EQ(added, std::vector<std::uint32_t>{51});
    EXPECT_FALSE(strip->popover()->isShown());
}

TEST_F(WindowPickerTest, ThePlusButtonDoesNothingWhileTheStripIsNotShown) {
    showStrip(400, tabs(2), 0);
    // Once the panel is ordered out, tapping plus creates no popover.
    panel->orderOut();
    strip->plusTapped();
    EXPECT_FALSE(strip->popover());
}

// The strip's picker with no candidates given shows its own empty text instead of rows.
TEST_F(WindowPickerTest, TheStripPickerWithoutCandidatesSaysThereAreNone) {
    showStrip(400, tabs(2), 0);
    auto picker = strip->windowPicker();
    picker->view();
    ASSERT_TRUE(picker->emptyLabel());
    EXPECT_EQ(picker->emptyLabel()->text(), "No windows to add");
}
