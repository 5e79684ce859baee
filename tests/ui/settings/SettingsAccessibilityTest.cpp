// The settings window as an accessibility client reads it: the description the window hands to the window
// server, which the desk's "ctl ax" prints.
#include "SettingsFixture.h"

#include "platform/appkit/WindowAccessibility.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace corvane;
using Pane = ui::SettingsPane;
using platform::cf::Value;

namespace {

std::string text(const Value& node, const char* key) {
    const auto* d = node.asDictionary();
    auto it = d ? d->find(key) : d->end();
    if (!d || it == d->end()) {
        return "<none>";
    }
    if (auto s = it->second.asString()) {
        return *s;
    }
    if (auto i = it->second.asInt()) {
        return std::to_string(*i);
    }
    return "<other>";
}

// The node's "children" array, or an empty list when the node is no dictionary, has no such key,
// or holds something other than an array there; the array is returned by value, as a copy.
std::vector<Value> children(const Value& node) {
    const auto* d = node.asDictionary();
    auto it = d ? d->find("children") : d->end();
    if (!d || it == d->end() || !it->second.asArray()) {
        return {};
    }
    return *it->second.asArray();
}

// Every node of the tree with the role, depth first.
std::vector<Value> withRole(const Value& tree, const std::string& role) {
    std::vector<Value> found;
    // std::function lets the lambda call itself; each node is looked at before its children, so
    // the nodes found keep the tree's order.
    std::function<void(const Value&)> walk = [&](const Value& node) {
        if (text(node, "role") == role) {
            found.push_back(node);
        }
        for (const auto& child : children(node)) {
            walk(child);
        }
    };
    walk(tree);
    return found;
}

// "role label = value" of each cell of each row of the table labelled `label`.
std::vector<std::vector<std::string>> rowsOf(const Value& tree, const std::string& label) {
    std::vector<std::vector<std::string>> rows;
    // Tables sharing the label all add their rows, in tree order; a label with no table gives an
    // empty list.
    for (const auto& table : withRole(tree, "AXTable")) {
        if (text(table, "label") != label) {
            continue;
        }
        for (const auto& row : children(table)) {
            // Each child of the table is expected to be a row, yet a child of another role still
            // adds its children as cells.
            EXPECT_EQ(text(row, "role"), "AXRow");
            std::vector<std::string> cells;
            for (const auto& cell : children(row)) {
                // An empty value ends the string right after " = ", as for the empty title of
                // Mail's rule.
                cells.push_back(text(cell, "role") + " " + text(cell, "label") + " = " + text(cell, "value"));
            }
            rows.push_back(cells);
        }
    }
    return rows;
}

class SettingsAccessibilityTest : public test::SettingsFixture {
protected:
    // Each call asks for the description anew by window number, so it shows the window as it is at
    // that moment.
    Value tree() const { return platform::appkit::windowAccessibility(controller->window().windowNumber()); }
    // "label = value" of every node with the role.
    std::vector<std::string> controls(const std::string& role) const {
        std::vector<std::string> out;
        for (const auto& node : withRole(tree(), role)) {
            out.push_back(text(node, "label") + " = " + text(node, "value"));
        }
        return out;
    }
};

TEST_F(SettingsAccessibilityTest, PopUpsReportTheirLabelAndTheChosenValue) {
    preset([](core::Settings& s) { s.dragModifier = core::Modifier::shift; });
    open(Pane::grouping);
    // The grouping pane holds one pop-up, and it shows the modifier set by preset.
    EXPECT_EQ(controls("AXPopUpButton"), (std::vector<std::string>{"Hold while dragging = ⇧ Shift"}));

    controller->select(Pane::general);
    for (const auto& popUp : controls("AXPopUpButton")) {
        // On the general pane each pop-up has a value, and " = " not at position 0 means its label
        // is not empty.
        EXPECT_EQ(popUp.find(" = <none>"), std::string::npos) << popUp;
        EXPECT_NE(popUp.find(" = "), 0u) << "a label: " << popUp;
    }
}

TEST_F(SettingsAccessibilityTest, ModifierCheckBoxesReportWhetherTheyAreTicked) {
    preset([](core::Settings& s) { s.hotkeyModifiers = {core::Modifier::option, core::Modifier::command}; });
    open(Pane::shortcuts);
    std::vector<std::string> boxes;
    for (const auto& box : controls("AXCheckBox")) {
        // Only the four modifier boxes are kept, and sorting makes the check independent of their
        // order on the pane; a ticked box reports 1.
        if (box.starts_with("Control") || box.starts_with("Option") || box.starts_with("Command") ||
            box.starts_with("Shift")) {
            boxes.push_back(box);
        }
    }
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Command = 1", "Control = 0", "Option = 1", "Shift = 0"}));
}

TEST_F(SettingsAccessibilityTest, TableRowsReportTheirCells) {
    preset([](core::Settings& s) {
        s.autoGroupApps = {"com.example.mail"};
        s.rules = {{"com.example.notes", "Draft", "Writing"}, {"com.example.mail", "", "Mail"}};
    });
    open(Pane::grouping);
    const Value described = tree();

    // The sidebar is a table labelled "Settings", one static text per pane.
    EXPECT_EQ(rowsOf(described, "Settings"),
              (std::vector<std::vector<std::string>>{{"AXStaticText General = General"},
                                                     {"AXStaticText Grouping = Grouping"},
                                                     {"AXStaticText Shortcuts = Shortcuts"}}));
    // Each rule row gives the app name as text and two text fields whose labels join the column
    // title and the app name; Mail's empty title shows nothing after " = ".
    EXPECT_EQ(rowsOf(described, "Group by rule:"),
              (std::vector<std::vector<std::string>>{
                  {"AXStaticText Notes = Notes", "AXTextField Title contains, Notes = Draft",
                   "AXTextField Group Name, Notes = Writing"},
                  {"AXStaticText Mail = Mail",
                   "AXTextField Title contains, Mail = ", "AXTextField Group Name, Mail = Mail"}}));
    EXPECT_EQ(rowsOf(described, "Auto-group new windows from"),
              (std::vector<std::vector<std::string>>{{"AXStaticText Mail = Mail"}}));
    // The selected pane's row says so.
    for (const auto& table : withRole(described, "AXTable")) {
        if (text(table, "label") == "Settings") {
            const auto rows = children(table);
            ASSERT_EQ(rows.size(), 3u);
            // Row 1 is Grouping, the pane opened; at throws when a row has no "selected" key.
            EXPECT_EQ(rows[1].asDictionary()->at("selected").asBool(), true);
            EXPECT_EQ(rows[0].asDictionary()->at("selected").asBool(), false);
        }
    }
}

} // namespace
