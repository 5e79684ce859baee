/*
 * Tests the appkit accessibility tree built over Qt widgets. SetUp declares a strip as an
 * AXTabGroup holding three radio-button cells behind an undeclared holder widget, and each cell
 * records presses and "Close Tab" actions by index in the fixture's vectors. The tests check three
 * things: accessibilityTree looks through undeclared widgets, declared children keep their given
 * order and lose deleted widgets, and performAccessibilityAction runs a cell's press or custom
 * action but fails for unknown names or for elements without a press.
 */
#include "AppkitFixture.h"

#include "platform/appkit/Accessibility.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;
using appkit::AccessibilityElement;

namespace {

// A strip declared as a tab group whose tabs are radio buttons with a press and a custom close action.
class AccessibilityTest : public AppkitFixture {
protected:
    void SetUp() override {
        AppkitFixture::SetUp();
        strip = std::make_unique<QWidget>();
        auto* holder = new QWidget(strip.get()); // an undeclared layer in between
        for (int i = 0; i < 3; ++i) {
            // Qt parenting makes holder own the cells; the raw pointers kept in cells do not own
            // them. Only cell 1 is marked selected.
            cells.push_back(new QWidget(holder));
            appkit::setAccessibility(cells.back(),
                                     AccessibilityElement{.role = "AXRadioButton",
                                                          .label = "Tab " + std::to_string(i),
                                                          .selected = i == 1,
                                                          .press =
                                                              [this, i] {
                                                                  pressed.push_back(i);
                                                                  return true;
                                                              },
                                                          .customActions = {{"Close Tab", [this, i] {
                                                                                 closed.push_back(i);
                                                                                 return true;
                                                                             }}}});
        }
        appkit::setAccessibility(strip.get(), AccessibilityElement{.role = "AXTabGroup", .label = "Tabs"});
    }

    std::unique_ptr<QWidget> strip;
    std::vector<QWidget*> cells;
    std::vector<int> pressed;
    std::vector<int> closed;
};

} // namespace

TEST_F(AccessibilityTest, ATabGroupListsItsDeclaredTabsThroughUndeclaredViews) {
    const auto tree = appkit::accessibilityTree(strip.get());
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].role, "AXTabGroup");
    ASSERT_EQ(tree[0].children.size(), 3u);
    EXPECT_EQ(tree[0].children[1].label, "Tab 1");
    EXPECT_EQ(tree[0].children[1].selected, true);
    // AXPress comes first in the action list, ahead of the custom action.
    EXPECT_EQ(tree[0].children[0].actions, (std::vector<std::string>{"AXPress", "Close Tab"}));
}

TEST_F(AccessibilityTest, DeclaredChildrenKeepTheirOrderAndGoneViewsDropOut) {
    // The declared order 2, 0, 1 overrides creation order. Deleting cell 0 afterwards leaves only
    // children 2 and 1.
    appkit::setAccessibilityChildren(strip.get(), {cells[2], cells[0], cells[1]});
    delete cells[0];
    const auto tree = appkit::accessibilityTree(strip.get());
    ASSERT_EQ(tree[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[0].label, "Tab 2");
    EXPECT_EQ(tree[0].children[1].label, "Tab 1");
}

TEST_F(AccessibilityTest, PressAndCustomActionsRunAndUnknownActionsFail) {
    EXPECT_TRUE(appkit::performAccessibilityAction(cells[2], appkit::pressAction));
    EXPECT_TRUE(appkit::performAccessibilityAction(cells[0], "Close Tab"));
    EXPECT_FALSE(appkit::performAccessibilityAction(cells[0], "Pin Tab"));
    // The strip was declared without a press, so pressing it fails.
    EXPECT_FALSE(appkit::performAccessibilityAction(strip.get(), appkit::pressAction));
    EXPECT_EQ(pressed, std::vector<int>{2});
    EXPECT_EQ(closed, std::vector<int>{0});

    // Clearing a cell's declaration with nullopt removes it from the tree, leaving two of the
    // three tabs.
    appkit::setAccessibility(cells[1], std::nullopt);
    EXPECT_EQ(appkit::accessibilityTree(strip.get())[0].children.size(), 2u);
}
