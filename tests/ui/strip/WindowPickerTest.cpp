#include "StripFixture.h"

#include "CorvaneUI/strip/WindowPicker.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace corvane;
using ui::WindowCandidate;
using ui::WindowPicker;

namespace {

class WindowPickerTest : public StripFixture {
protected:
    static std::vector<WindowCandidate> windows(int count) {
        std::vector<WindowCandidate> list;
        for (int i = 0; i < count; ++i) {
            list.push_back({std::uint32_t(50 + i), "Notes", i == 0 ? "" : "Page " + std::to_string(i), {}});
        }
        return list;
    }
    std::unique_ptr<WindowPicker> statusPicker(int count) {
        return std::make_unique<WindowPicker>(
            windows(count), WindowPicker::Wording{"Choose", "Group", "Open two", 2},
            [this](std::vector<std::uint32_t> chosen) { picked.push_back(chosen); });
    }
    std::vector<std::vector<std::uint32_t>> picked;
};

} // namespace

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
    picker->checkboxes()[2]->setChecked(true);
    EXPECT_FALSE(picker->addButton().isEnabled());
    picker->add(); // Return with the button disabled
    EXPECT_TRUE(picker.get() && picked.empty());
    picker->checkboxes()[0]->setChecked(true);
    EXPECT_TRUE(picker->addButton().isEnabled());
    picker->addButton().click();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0], (std::vector<std::uint32_t>{50, 52}));
    picker->checkboxes()[0]->setChecked(false);
    EXPECT_FALSE(picker->addButton().isEnabled());
}

TEST_F(WindowPickerTest, TheListShowsTenRowsAtMost) {
    auto many = statusPicker(14);
    many->view();
    EXPECT_EQ(many->listHeight(), 240);
    auto few = statusPicker(3);
    few->view();
    EXPECT_EQ(few->listHeight(), 72);
}

TEST_F(WindowPickerTest, RowsAreLabelledByApplicationAndTitle) {
    auto picker = statusPicker(2);
    picker->view();
    EXPECT_EQ(platform::appkit::accessibility(picker->checkboxes()[0])->label, "Notes");
    EXPECT_EQ(platform::appkit::accessibility(picker->checkboxes()[1])->label, "Notes, Page 1");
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
    picker->checkboxes()[1]->setChecked(true);
    picker->add();
    EXPECT_EQ(added, std::vector<std::uint32_t>{51});
    EXPECT_FALSE(strip->popover()->isShown());
}

TEST_F(WindowPickerTest, ThePlusButtonDoesNothingWhileTheStripIsNotShown) {
    showStrip(400, tabs(2), 0);
    panel->orderOut();
    strip->plusTapped();
    EXPECT_FALSE(strip->popover());
}

TEST_F(WindowPickerTest, TheStripPickerWithoutCandidatesSaysThereAreNone) {
    showStrip(400, tabs(2), 0);
    auto picker = strip->windowPicker();
    picker->view();
    ASSERT_TRUE(picker->emptyLabel());
    EXPECT_EQ(picker->emptyLabel()->text(), "No windows to add");
}
