/*
 * Builds an accessibility tree from Qt widgets. A widget becomes an element when an
 * AccessibilityElement is attached to it, and it can also carry an explicit ordered list of
 * children; accessibilityTree walks the widgets and turns each declared one into a node.
 * Undeclared widgets are see-through: the walk descends past them to the nearest declared
 * descendants. A declared table with no explicit child list yields one row node per model row,
 * with one cell node per visible column. Actions are looked up by name and run the element's press
 * or custom handlers on the main thread.
 */
#include "platform/appkit/Accessibility.h"

#include "platform/appkit/ViewAttachment.h"
#include "platform/cg/WindowContents.h"
#include "platform/dispatch/Dispatch.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QWidget>

namespace platform::appkit {

namespace {

using ElementAttachment = ViewAttachment<AccessibilityElement>;
using ChildrenAttachment = ViewAttachment<std::vector<QPointer<QWidget>>>;

// Declared ahead because cellNode and collect build nodes through it, and it calls them in turn.
AccessibilityNode nodeOf(const QWidget* view, const AccessibilityElement& element);

// The value a control of Qt's that declares none shows the user.
cf::Value ownValue(const QWidget* view) {
    if (const auto* popUp = qobject_cast<const QComboBox*>(view)) {
        return popUp->currentText().toStdString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(view); button && button->isCheckable()) {
        return button->isChecked() ? 1 : 0;
    }
    if (const auto* field = qobject_cast<const QLineEdit*>(view)) {
        return field->text().toStdString();
    }
    // Any other widget reports a null value.
    return {};
}

// One cell of a table: the element its cell view declares, else its text as a field (editable) or a
// static text, labelled with its accessible text.
AccessibilityNode cellNode(const QTableView* table, const QModelIndex& index) {
    // A visible index widget that has its own declaration wins over the model data. A hidden one
    // is ignored, and the cell falls back to the model's text.
    if (QWidget* cellView = table->indexWidget(index); cellView && !cellView->isHidden()) {
        if (const auto* declared = accessibility(cellView)) {
            return nodeOf(cellView, *declared);
        }
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString spoken = index.data(Qt::AccessibleTextRole).toString();
    // A cell is editable only when the model allows it and the table has at least one edit
    // trigger. An editable item in a table with NoEditTriggers reads as static text.
    const bool editable =
        (index.flags() & Qt::ItemIsEditable) && table->editTriggers() != QAbstractItemView::NoEditTriggers;
    AccessibilityNode node;
    node.view = table->viewport();
    node.area = table->visualRect(index);
    node.role = editable ? "AXTextField" : "AXStaticText";
    // The label prefers the accessible text over the display text. The value is the display text,
    // except for a read-only cell with no display text. For example, display "" with accessible
    // "Done" gives a static text whose label and value are both "Done", but a field with value "".
    node.label = (spoken.isEmpty() ? text : spoken).toStdString();
    node.value = (text.isEmpty() && !editable ? spoken : text).toStdString();
    return node;
}

// A table's rows in order, each with its cells, selected or not.
std::vector<AccessibilityNode> rowNodes(const QTableView* table) {
    std::vector<AccessibilityNode> rows;
    const QAbstractItemModel* model = table->model();
    if (!model) {
        return rows;
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        AccessibilityNode node;
        node.view = table->viewport();
        node.role = "AXRow";
        // The default index asks about top-level rows. With no selection model, every row reads as
        // unselected.
        node.selected = table->selectionModel() && table->selectionModel()->isRowSelected(row, {});
        QRect area;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (table->isColumnHidden(column)) {
                continue;
            }
            const QModelIndex index = model->index(row, column);
            // The row's area is the union of its visible cells. A row whose columns are all hidden
            // gets an empty area and no label.
            area |= table->visualRect(index);
            node.children.push_back(cellNode(table, index));
        }
        node.area = area;
        if (!node.children.empty()) {
            node.label = node.children.front().label;
        }
        rows.push_back(std::move(node));
    }
    return rows;
}

// The declared elements under `view`, not counting `view` itself, in widget order.
void collect(const QWidget* view, std::vector<AccessibilityNode>& out) {
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Children that are not widgets, and hidden widgets along with everything under them, are
        // skipped.
        if (!widget || widget->isHidden()) {
            continue;
        }
        // A declared widget ends the descent here; nodeOf collects its own descendants beneath it.
        if (const auto* element = accessibility(widget)) {
            out.push_back(nodeOf(widget, *element));
        } else {
            collect(widget, out);
        }
    }
}

AccessibilityNode nodeOf(const QWidget* view, const AccessibilityElement& element) {
    // A declared null value falls back to what the Qt control itself shows.
    AccessibilityNode node{view,
                           element.role,
                           element.subrole,
                           element.label,
                           element.help,
                           element.value.isNull() ? ownValue(view) : element.value,
                           element.selected,
                           {},
                           {},
                           std::nullopt};
    if (element.press) {
        node.actions.emplace_back(pressAction);
    }
    for (const auto& action : element.customActions) {
        node.actions.push_back(action.name);
    }
    // Children are chosen in this order: an explicit list, then a table's rows, then declared
    // descendants. List entries whose widget has been destroyed, or that are not declared, are
    // dropped.
    if (auto* children = ChildrenAttachment::of(view)) {
        for (const auto& child : children->value) {
            if (child) {
                if (const auto* declared = accessibility(child)) {
                    node.children.push_back(nodeOf(child, *declared));
                }
            }
        }
    } else if (const auto* table = qobject_cast<const QTableView*>(view)) {
        node.children = rowNodes(table);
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
    // QPointer nulls itself when a widget is destroyed later, which lets nodeOf skip that widget.
    std::vector<QPointer<QWidget>> kept(children.begin(), children.end());
    ChildrenAttachment::set(view, std::move(kept));
}

std::vector<AccessibilityNode> accessibilityTree(const QWidget* root) {
    std::vector<AccessibilityNode> nodes;
    // A declared root gives a single top-level node. Otherwise the root is see-through, and its
    // declared descendants form the top level.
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
        // False when no press handler is declared; otherwise the handler's own result.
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
