#include "platform/appkit/Accessibility.h"

#include "platform/appkit/ViewAttachment.h"
#include "platform/cg/WindowContents.h"
#include "platform/dispatch/Dispatch.h"

#include <QPointer>
#include <QWidget>

namespace platform::appkit {

namespace {

using ElementAttachment = ViewAttachment<AccessibilityElement>;
using ChildrenAttachment = ViewAttachment<std::vector<QPointer<QWidget>>>;

AccessibilityNode nodeOf(const QWidget* view, const AccessibilityElement& element);

// The declared elements under `view`, not counting `view` itself, in widget order.
void collect(const QWidget* view, std::vector<AccessibilityNode>& out) {
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isHidden()) {
            continue;
        }
        if (const auto* element = accessibility(widget)) {
            out.push_back(nodeOf(widget, *element));
        } else {
            collect(widget, out);
        }
    }
}

AccessibilityNode nodeOf(const QWidget* view, const AccessibilityElement& element) {
    AccessibilityNode node{
        view, element.role, element.subrole, element.label, element.help, element.value, element.selected, {},
        {}};
    if (element.press) {
        node.actions.emplace_back(pressAction);
    }
    for (const auto& action : element.customActions) {
        node.actions.push_back(action.name);
    }
    if (auto* children = ChildrenAttachment::of(view)) {
        for (const auto& child : children->value) {
            if (child) {
                if (const auto* declared = accessibility(child)) {
                    node.children.push_back(nodeOf(child, *declared));
                }
            }
        }
    } else {
        collect(view, node.children);
    }
    return node;
}

} // namespace

void setAccessibility(QWidget* view, std::optional<AccessibilityElement> element) {
    ElementAttachment::set(view, std::move(element));
}

const AccessibilityElement* accessibility(const QWidget* view) {
    auto* attachment = ElementAttachment::of(view);
    return attachment ? &attachment->value : nullptr;
}

void setAccessibilityChildren(QWidget* view, std::vector<QWidget*> children) {
    std::vector<QPointer<QWidget>> kept(children.begin(), children.end());
    ChildrenAttachment::set(view, std::move(kept));
}

std::vector<AccessibilityNode> accessibilityTree(const QWidget* root) {
    std::vector<AccessibilityNode> nodes;
    if (const auto* element = accessibility(root)) {
        nodes.push_back(nodeOf(root, *element));
    } else {
        collect(root, nodes);
    }
    return nodes;
}

bool performAccessibilityAction(QWidget* view, std::string_view action) {
    dispatch::assertMain();
    const auto* element = accessibility(view);
    if (!element) {
        return false;
    }
    if (action == pressAction) {
        return element->press && element->press();
    }
    for (const auto& custom : element->customActions) {
        if (custom.name == action) {
            return custom.handler && custom.handler();
        }
    }
    return false;
}

void announce(const std::string& text, AnnouncementPriority priority) {
    dispatch::assertMain();
    cg::postAnnouncement(text, static_cast<int>(priority));
}

} // namespace platform::appkit
