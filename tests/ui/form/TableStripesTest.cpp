/*
 * Tests TableStripes installed on a table with 24-point rows: its stripes fall on the odd rows
 * that fit its current height, and it sits under the viewport without taking mouse events.
 */
#include "support/DesktopFixture.h"

#include "CorvaneUI/form/TableStripes.h"
#include "platform/appkit/Application.h"

#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

namespace {

class TableStripesTest : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        platform::appkit::ensureApplication();
        table = std::make_unique<QTableView>();
        table->verticalHeader()->setDefaultSectionSize(24);
        // install returns the overlay as a child of the table, so resetting the table frees it
        // too.
        stripes = ui::TableStripes::install(table.get());
    }
    void TearDown() override {
        table.reset();
        DesktopFixture::TearDown();
    }
    std::vector<double> rowsOfHeight(int steps) {
        stripes->resize(200, steps * 24);
        std::vector<double> rows;
        for (const auto& rect : stripes->stripes()) {
            // Each stripe's top divided by the 24-point step gives its row; a stripe at y 72 is
            // row 3.
            rows.push_back(rect.y() / 24);
        }
        return rows;
    }

    std::unique_ptr<QTableView> table;
    ui::TableStripes* stripes = nullptr;
};

TEST_F(TableStripesTest, StripesLieOnTheOddRowsOfTheVisibleHeight) {
    EXPECT_EQ(stripes->rowStep(), 24);
    EXPECT_TRUE(rowsOfHeight(1).empty());
    EXPECT_EQ(rowsOfHeight(2), (std::vector<double>{1}));
    // Seven rows stripe rows 1, 3 and 5; shrinking to three rows leaves only row 1, so the stripes
    // follow the current height.
    EXPECT_EQ(rowsOfHeight(7), (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(rowsOfHeight(3), (std::vector<double>{1}));
}

TEST_F(TableStripesTest, TheStripesNeverTakeThePointerAndSitBehindTheRows) {
    EXPECT_TRUE(stripes->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(table->alternatingRowColors());
    const auto children = table->children();
    // Qt draws siblings in child order, so being earlier than the viewport puts the stripes behind
    // the rows.
    EXPECT_LT(children.indexOf(stripes), children.indexOf(table->viewport()));
}

} // namespace
