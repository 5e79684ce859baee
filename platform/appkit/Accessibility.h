#pragma once

#include "platform/cf/Value.h"

#include <QRect>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// What views declare to accessibility clients: a role, a label, a value, children in their order, a press
// and named custom actions (a tab group with its tabs, radio-button cells with press actions). Qt's own
// controls that declare no value report their own (a pop-up its chosen title, a check box its state, a
// field its text), and a declared table reports its rows and their cells. Tests read the declared tree and
// perform the actions as a client would. Announcements go through the platform
// layer (the simulated desktop records them). Main thread only.
namespace platform::appkit {

struct AccessibilityAction {
    std::string name;
    std::function<bool()> handler;
};

struct AccessibilityElement {
    std::string role; // "AXTabGroup", "AXRadioButton", "AXButton", "AXGroup", "AXStaticText"...
    std::string subrole;
    std::string label;
    std::string help;
    cf::Value value;
    std::optional<bool> selected;
    std::function<bool()> press; // "AXPress"
    std::vector<AccessibilityAction> customActions;
};

inline constexpr std::string_view pressAction = "AXPress";

// Declares the view an element (replacing an earlier declaration); nullopt makes it no element again.
void setAccessibility(QWidget* view, std::optional<AccessibilityElement> element);
const AccessibilityElement* accessibility(const QWidget* view);
// The element's children in this order; without, the nearest declared descendants in widget order.
void setAccessibilityChildren(QWidget* view, std::vector<QWidget*> children);

struct AccessibilityNode {
    const QWidget* view = nullptr;
    std::string role;
    std::string subrole;
    std::string label;
    std::string help;
    cf::Value value;
    std::optional<bool> selected;
    std::vector<std::string> actions; // "AXPress" first when present, then the custom actions' names
    std::vector<AccessibilityNode> children;
    // The part of `view` the node stands for (a table's row or cell), in the view's coordinates; none for
    // the whole view.
    std::optional<QRect> area;
};

// The declared elements at and under `root`, as a client sees them.
std::vector<AccessibilityNode> accessibilityTree(const QWidget* root);
// Performs "AXPress" or a custom action by name; false when the view has no such action or it failed.
bool performAccessibilityAction(QWidget* view, std::string_view action);

enum class AnnouncementPriority : int { low = 10, medium = 50, high = 90 };
// Asks accessibility clients to speak `text` (the announcement-requested notification of this
// application).
void announce(const std::string& text, AnnouncementPriority priority);

} // namespace platform::appkit
