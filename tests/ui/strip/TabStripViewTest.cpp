/*
 * Checks that the tab strip view puts its cells and buttons where core::TabStripLayout computes
 * them, paints the expected palette colours for the shown, hovered and dark-appearance states, and
 * keeps its cell objects across updates. Each test builds a strip through the fixture's showStrip
 * from a width, a tab list and an active index, then reads frames, visibility, flags and sampled
 * pixels. The LayoutCase table drives the geometry test, and whole and standsAt turn fractional
 * layout positions into the whole-point frames that views actually get. One test flushes Qt's
 * posted layout and update events to learn whether an update would repaint the panel.
 */
#include "StripFixture.h"

#include "CorvaneUI/strip/TabCell.h"
#include "core/model/StripGeometry.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

using namespace corvane;
using ui::TabStripView;

namespace {

// Uses StripFixture's helpers unchanged, so these tests get their own suite name under TEST_F.
class TabStripViewTest : public StripFixture {};

// One row of the geometry table: the strip width, the tab count, how many of those tabs are
// pinned, and whether the update button is shown.
struct LayoutCase {
    const char* name;
    double width;
    int count;
    int pinned;
    bool update;
};

// Rounds each edge rather than the width, as a view on whole points would: x 4.4 and w 120.3 give
// left 4, right lround(124.7) = 125, so width 121, at the fixed height of 30.
QRect whole(double x, double w) {
    return QRect(int(std::lround(x)), 0, int(std::lround(x + w)) - int(std::lround(x)), 30);
}

// Views sit on whole points: a fractional tab width may put an edge one point off.
::testing::AssertionResult standsAt(const QRect& frame, double x, double w) {
    // QRect::right() is x + width - 1, so right() + 1 is the exclusive edge compared with x + w;
    // each edge may be off by one point, but the height must be exactly 30.
    if (std::abs(frame.x() - x) <= 1 && std::abs(frame.right() + 1 - (x + w)) <= 1 && frame.height() == 30) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "at " << frame.x() << " width " << frame.width() << ", expected " << x << " width " << w;
}

} // namespace

// Every cell and button stands where the core strip geometry puts it.
TEST_F(TabStripViewTest, CellsAndButtonsStandWhereTheStripGeometrySays) {
    // Covers no tabs, tabs that fit, two wide tabs, eight tabs overflowing 500 points, pinned tabs
    // with the update button, and twenty tabs.
    const LayoutCase cases[] = {{"empty", 400, 0, 0, false},
                                {"three", 400, 3, 0, false},
                                {"two wide", 800, 2, 0, false},
                                {"overflow", 500, 8, 0, false},
                                {"pinned and update", 600, 5, 2, true},
                                {"twenty", 1200, 20, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showStrip(c.width, tabs(c.count, c.pinned));
        strip->setUpdateAvailable(c.update);
        // The update button takes 32 points, so the expected layout is built for the narrower
        // width: 600 becomes 568 in the pinned case.
        const double layoutWidth = c.update ? c.width - 32 : c.width;
        const core::TabStripLayout shape(c.count - c.pinned, layoutWidth, c.pinned);
        EXPECT_EQ(strip->shape(), shape);
        for (int i = 0; i < c.count; ++i) {
            // Pinned cells step from pinnedX by pinnedTabWidth; unpinned cells step from tabsX,
            // counting from the first unpinned tab.
            const double x = i < c.pinned ? shape.pinnedX + i * shape.pinnedTabWidth
                                          : shape.tabsX + (i - c.pinned) * shape.tabWidth;
            const double w = i < c.pinned ? shape.pinnedTabWidth : shape.tabWidth;
            // A cell whose right edge passes the end of the tab area gets no frame check.
            if (i >= c.pinned && x + w > shape.tabsX + shape.tabsWidth) {
                continue; // scrolled out of the viewport
            }
            EXPECT_TRUE(standsAt(cellFrame(i), x, w)) << "cell " << i;
        }
        // The plus button is 32 wide at buttonsX, and the left scroll button shows exactly when
        // the layout overflows.
        EXPECT_EQ(strip->plusButton().geometry(), whole(shape.buttonsX(), 32));
        EXPECT_EQ(strip->leftButton().isVisible(), shape.overflow);
        EXPECT_EQ(strip->updateButton().isVisible(), c.update);
    }
}

// Fixed numbers for the specimen widths; with three tabs in 400 points the third cell ends at 244
// + 120 = 364, where the plus button begins.
TEST_F(TabStripViewTest, TheSpecimensOfTheStripPlaceTheirButtons) {
    showStrip(400, {});
    EXPECT_EQ(strip->plusButton().geometry(), QRect(4, 0, 32, 30));
    EXPECT_EQ(strip->findButton().geometry(), QRect(36, 0, 32, 30));
    EXPECT_TRUE(strip->findButton().isVisible());

    showStrip(400, tabs(3));
    EXPECT_EQ(cellFrame(2), QRect(244, 0, 120, 30));
    EXPECT_EQ(strip->plusButton().geometry().x(), 364);
    EXPECT_FALSE(strip->findButton().isVisible());

    showStrip(800, tabs(2));
    EXPECT_EQ(strip->findButton().geometry().x(), 476);
    EXPECT_TRUE(strip->findButton().isVisible());

    showStrip(500, tabs(8));
    // In overflow the scroll buttons are 24 wide; at the start only the right one is enabled.
    EXPECT_EQ(strip->leftButton().geometry(), QRect(4, 0, 24, 30));
    EXPECT_EQ(strip->rightButton().geometry(), QRect(440, 0, 24, 30));
    EXPECT_EQ(strip->plusButton().geometry().x(), 464);
    EXPECT_FALSE(strip->findButton().isVisible());
    EXPECT_FALSE(strip->leftButton().isEnabled());
    EXPECT_TRUE(strip->rightButton().isEnabled());
}

// Samples 6 points inside each cell's left edge at y 8: the shown tab 1 begins at x 124, so x 130
// must show the raised fill, while x 10 and x 250 in tabs 0 and 2 show the bar colour, all in
// their light variants.
TEST_F(TabStripViewTest, TheShownTabIsRaisedAndTheOthersShowTheBar) {
    showStrip(400, tabs(3), 1);
    const QColor bar = TabStripView::barColor().light;
    const QColor raised = ui::TabCell::colors().raisedFill.light;
    // Inside the shown tab's rounded fill, left of its icon; the same spot of a tab beside it.
    EXPECT_TRUE(near(pixel(124 + 6, 8), raised)) << pixel(130, 8).name().toStdString();
    EXPECT_TRUE(near(pixel(4 + 6, 8), bar)) << pixel(10, 8).name().toStdString();
    EXPECT_TRUE(near(pixel(244 + 6, 8), bar));
}

// With tab 0 shown, the same spots flip roles: x 10 must show the dark raised fill and x 130 the
// dark bar colour once the panel turns dark and settles.
TEST_F(TabStripViewTest, DarkAppearanceDrawsTheDarkPalette) {
    showStrip(400, tabs(3), 0);
    panel->setAppearance(platform::appkit::Appearance::darkAqua);
    settle();
    EXPECT_TRUE(near(pixel(130, 8), TabStripView::barColor().dark)) << pixel(130, 8).name().toStdString();
    EXPECT_TRUE(near(pixel(10, 8), ui::TabCell::colors().raisedFill.dark))
        << pixel(10, 8).name().toStdString();
}

TEST_F(TabStripViewTest, HoveringATabShowsItsCloseButtonAndFill) {
    showStrip(400, tabs(3), 0);
    const QColor before = pixel(130, 8);
    EXPECT_FALSE(strip->cells()[1]->close().isVisible());
    EXPECT_TRUE(strip->cells()[0]->close().isVisible());

    // x 180 lies in cell 1 (124 to 244 with three tabs in 400), whose window number is 1001.
    moveTo(180);
    EXPECT_EQ(strip->hoveredID(), 1001u);
    EXPECT_TRUE(strip->cells()[1]->close().isVisible());
    EXPECT_FALSE(near(pixel(130, 8), before, 1));

    strip->clearHover();
    EXPECT_FALSE(strip->cells()[1]->close().isVisible());
}

TEST_F(TabStripViewTest, PinnedTabsAreNarrowIconsWithoutCloseButtons) {
    showStrip(600, tabs(4, 2), 0);
    // Pinned cells are 40 wide from x 4, so the clip holding the unpinned tabs starts at 4 + 2 *
    // 40 = 84.
    EXPECT_EQ(cellFrame(0), QRect(4, 0, 40, 30));
    EXPECT_EQ(cellFrame(1), QRect(44, 0, 40, 30));
    EXPECT_EQ(strip->clip().geometry().x(), 84);
    moveTo(20);
    EXPECT_FALSE(strip->cells()[0]->close().isVisible());
}

TEST_F(TabStripViewTest, ActiveIndexIsClampedAndAnUnchangedUpdateDoesNothing) {
    // With three tabs, -5 clamps to 0 and 9 clamps to 2.
    showStrip(400, tabs(3), -5);
    EXPECT_EQ(strip->active(), 0);
    strip->update(tabs(3), 9);
    EXPECT_EQ(strip->active(), 2);
    settle();
    ASSERT_FALSE(panel->needsDisplay());
    auto* cell = strip->cells()[0];
    const int layouts = strip->relayouts();
    // Qt's pending requests reach the panel as they would on the next turn.
    auto pendingDisplay = [this] {
        // Layout requests are delivered before update requests, since laying out can post further
        // updates that must be seen by needsDisplay.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        return panel->needsDisplay();
    };
    // Active 2 and 9 both resolve to the current index 2, so neither update may rebuild cells, lay
    // out again or ask for display.
    for (int active : {2, 9}) {
        strip->update(tabs(3), active);
        EXPECT_EQ(strip->cells()[0], cell);
        EXPECT_EQ(strip->relayouts(), layouts) << "active " << active;
        EXPECT_FALSE(pendingDisplay()) << "active " << active;
    }
    // Changing only a title is enough to force a layout and a repaint.
    auto renamed = tabs(3);
    renamed[0].title = "Renamed";
    strip->update(renamed, 2);
    EXPECT_GT(strip->relayouts(), layouts);
    EXPECT_TRUE(pendingDisplay());
}

TEST_F(TabStripViewTest, ANewShownTabBeyondTheViewportScrollsIntoView) {
    showStrip(500, tabs(8), 0);
    strip->update(tabs(8), 7);
    const auto& shape = strip->shape();
    // The scroll must equal what the layout computes for (0, 7); it is positive, which also
    // enables the left button.
    EXPECT_DOUBLE_EQ(strip->scroll(), shape.scroll(0, 7));
    EXPECT_GT(strip->scroll(), 0);
    EXPECT_TRUE(strip->leftButton().isEnabled());
}

TEST_F(TabStripViewTest, CellsAreKeptByWindowNumberAcrossReorders) {
    showStrip(400, tabs(3), 0);
    auto* first = strip->cells()[0];
    auto reordered = tabs(3);
    // Cells follow window numbers, so the object first at index 0 moves with its tab to index 2
    // rather than being rebuilt.
    std::swap(reordered[0], reordered[2]);
    strip->update(reordered, 2);
    EXPECT_EQ(strip->cells()[2], first);
}

TEST_F(TabStripViewTest, SplitPartnersBothReadActiveWithNoSeparatorBesideThem) {
    auto list = tabs(4);
    list[0].paired = true;
    list[1].paired = true;
    showStrip(600, list, 0);
    // With tabs 0 and 1 paired and tab 0 shown, both read active; only cell 2 keeps its separator.
    EXPECT_TRUE(strip->cells()[0]->active());
    EXPECT_TRUE(strip->cells()[1]->active());
    EXPECT_FALSE(strip->cells()[1]->separator);
    EXPECT_TRUE(strip->cells()[2]->separator);
    EXPECT_FALSE(strip->cells()[3]->separator);
}
