/*
 * Checks the strip's accessibility tree: a tab group holding radio-button tabs followed by its
 * visible buttons. Each tab carries selection, value, help text and custom actions. Arrow buttons
 * appear only while the tabs overflow, and tab actions reach the strip's callbacks. group()
 * rebuilds the tree on every call.
 */
#include "StripFixture.h"

#include "platform/appkit/Accessibility.h"

#include <gtest/gtest.h>

using namespace corvane;
using platform::appkit::AccessibilityNode;
using platform::appkit::accessibilityTree;
using platform::appkit::performAccessibilityAction;

namespace {

class StripAccessibilityTest : public StripFixture {
protected:
    const AccessibilityNode& group() {
        // The tree is stored in a member so the returned reference stays valid until the next call
        // to group().
        tree = accessibilityTree(strip.get());
        return tree.at(0);
    }
    std::vector<AccessibilityNode> tree;
};

std::vector<std::string> labels(const AccessibilityNode& node) {
    std::vector<std::string> out;
    for (const auto& child : node.children) {
        // Each child becomes "role label", for example "AXRadioButton Tab 0".
        out.push_back(child.role + " " + child.label);
    }
    return out;
}

} // namespace

TEST_F(StripAccessibilityTest, TheStripIsATabGroupOfItsTabsAndVisibleButtons) {
    auto list = tabs(2);
    list[1].pinned = false;
    list[1].color = core::TabColor::red;
    list[1].dimmed = true;
    showStrip(600, list, 0);
    const auto& node = group();
    EXPECT_EQ(node.role, "AXTabGroup");
    EXPECT_EQ(node.label, "Tabs");
    EXPECT_EQ(labels(node), (std::vector<std::string>{"AXRadioButton Tab 0", "AXRadioButton Tab 1",
                                                      "AXButton Add Windows", "AXButton Find Tab…"}));
    const auto& first = node.children[0];
    EXPECT_EQ(first.selected, true);
    // The selected tab also reports the value 1.
    EXPECT_EQ(first.value.asInt(), 1);
    EXPECT_EQ(first.help, "Notes");
    EXPECT_EQ(first.actions, (std::vector<std::string>{"AXPress", "Close Tab", "Remove from Group"}));
    // The help text joins the application name, the colour and the hidden-window note with commas.
    // The last two come from red and dimmed.
    EXPECT_EQ(node.children[1].help, "Notes, Red, Hidden window");
    EXPECT_EQ(node.children[1].selected, false);
}

TEST_F(StripAccessibilityTest, ArrowsAppearOnlyWhileTheTabsOverflow) {
    showStrip(500, tabs(8), 0);
    const auto children = labels(group());
    // Eight tabs overflow 500 points, so the two arrows follow right after the eight tab entries,
    // at indexes 8 and 9.
    EXPECT_EQ(children[8], "AXButton Show Previous Tabs");
    EXPECT_EQ(children[9], "AXButton Show Next Tabs");
    strip->setUpdateAvailable(true);
    // The update button, once available, comes last among the children.
    EXPECT_EQ(labels(group()).back(), "AXButton Update available");
}

TEST_F(StripAccessibilityTest, TheTabsActionsReachTheStripByWindowNumber) {
    showStrip(400, tabs(3), 0);
    auto* cell = strip->cells()[2];
    EXPECT_TRUE(performAccessibilityAction(cell, "AXPress"));
    EXPECT_TRUE(performAccessibilityAction(cell, "Remove from Group"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "select 2");
    // Only the prefix of the detach line is checked; the point is not.
    EXPECT_EQ(log[1].rfind("detach 2 at ", 0), 0u);
    // The detached tab leaves the strip's own item list at once, so two remain.
    EXPECT_EQ(strip->items().size(), 2u);
}

TEST_F(StripAccessibilityTest, AnUntitledTabIsAnnouncedAsUntitledWithoutHelpWhenBare) {
    // Both the title and the application name are empty.
    auto bare = item(7, "", "");
    showStrip(400, {bare, item(8, "x")}, 0);
    const auto& tab = group().children[0];
    EXPECT_EQ(tab.label, "Untitled");
    EXPECT_EQ(tab.help, "");
}
