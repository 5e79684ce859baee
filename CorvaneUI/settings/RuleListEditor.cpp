#include "CorvaneUI/settings/RuleListEditor.h"

#include "CorvaneUI/form/CellViews.h"
#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/form/ViewWindow.h"
#include "CorvaneUI/settings/AppListEditor.h"
#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/FilePanel.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <set>

namespace corvane::ui {

namespace appkit = platform::appkit;
namespace dispatch = platform::dispatch;

namespace {

constexpr int noteSpacing = 8;
constexpr double noteWidth = 320;
// Space between a cell's edges and the hint drawn in it.
constexpr int hintInset = 4;
// Space the field of a cell being edited keeps between its edges and its text.
constexpr int fieldMargin = 2;

// Title and group cells: an empty title shows "Any window" in the placeholder colour; the editor is a
// plain field with the same placeholder.
class RuleCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        auto* field = new QLineEdit(parent);
        field->setFrame(false);
        field->setFont(option.font);
        // Opaque, as a field being edited in a cell is on the system: the table's own background is clear
        // for its stripes, and the row's selection behind a clear field left the faint hint unreadable.
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, appkit::systemColor(appkit::SystemColor::textBackground)
                                             .resolved(appkit::effectiveAppearance(parent)));
        field->setPalette(palette);
        field->setAutoFillBackground(true);
        field->setBackgroundRole(QPalette::Base);
        if (index.column() == RuleListEditor::titleColumn) {
            field->setPlaceholderText(localized("app.rules.anyTitle"));
        }
        return field;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // The open editor, over the cell, shows its own placeholder or the text typed in it.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        if (view && view->indexWidget(index)) {
            return;
        }
        if (index.column() == RuleListEditor::titleColumn && index.data().toString().isEmpty()) {
            painter->save();
            painter->setPen(appkit::systemColor(appkit::SystemColor::tertiaryLabel)
                                .resolved(appkit::effectiveAppearance(option.widget)));
            painter->setFont(option.font);
            painter->drawText(
                option.rect.adjusted(hintInset, 0, -hintInset, 0), Qt::AlignVCenter | Qt::AlignLeft,
                appkit::truncated(localized("app.rules.anyTitle"), option.font,
                                  option.rect.width() - 2 * hintInset, appkit::Truncation::tail));
            painter->restore();
        }
    }
};

QString trimmedSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c.category() == QChar::Separator_Space;
    };
    while (start < end && blank(text[start])) {
        ++start;
    }
    while (end > start && blank(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

// A column's width: its usual one, or more where the language's words need it. The title and the "any
// window" hint of the title column are read whole, drawn or in the field of a cell being edited.
int columnWidth(const QTableWidget& table, int column) {
    int width =
        std::max(RuleListEditor::columns[column].width, table.horizontalHeader()->sectionSizeHint(column));
    if (column == RuleListEditor::titleColumn) {
        const int hint = QFontMetrics(table.font()).horizontalAdvance(localized("app.rules.anyTitle"));
        width = std::max(width, hint + 2 * (hintInset + fieldMargin));
    }
    return width;
}

} // namespace

RuleListEditor::RuleListEditor(std::vector<core::GroupRule> rules,
                               std::function<void(std::vector<core::GroupRule>)> onChange)
    : rules_(std::move(rules)), onChange_(std::move(onChange)) {
    dispatch::assertMain();
    table_ = new QTableWidget(0, int(std::size(columns)));
    QStringList titles;
    for (const auto& column : columns) {
        titles << localized(column.titleKey);
    }
    table_->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < int(std::size(columns)); ++i) {
        table_->setColumnWidth(i, columnWidth(*table_, i));
    }
    table_->horizontalHeader()->setSectionsClickable(false);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed);
    shapeListTable(table_, rowHeight, tableHeight, core::L10n::t("app.rules.label"));
    table_->setItemDelegate(new RuleCellDelegate(table_));
    table_->installEventFilter(this);
    appCells_ = new CellViews(table_, appColumn, [this](int row) -> QWidget* {
        return std::size_t(row) < rules_.size() ? appCell(rules_[std::size_t(row)].bundleID, 4) : nullptr;
    });
    connect(table_, &QTableWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(table_->selectionModel()->hasSelection()); });
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { itemChanged(item); });
    connect(table_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) { editorClosed(hint); });

    auto buttons = stackListEditor(this, table_, "app.rules.add", "app.rules.remove");
    add_ = buttons.add;
    remove_ = buttons.remove;
    note_ = wrappingLabel(localized("app.rules.dropped"), smallSystemFontSize, noteWidth, true);
    note_->hide();
    static_cast<QBoxLayout*>(buttons.bar->layout())->insertWidget(2, note_);
    static_cast<QBoxLayout*>(buttons.bar->layout())->insertSpacing(2, noteSpacing);
    connect(add_, &QToolButton::clicked, this, [this] { showAddMenu(); });
    connect(remove_, &QToolButton::clicked, this, [this] { removeSelected(); });

    setMinimumWidth(minimumWidth);
    reload();
    remove_->setEnabled(false);
}

RuleListEditor::~RuleListEditor() {
    panel_.reset();
}

void RuleListEditor::showAddMenu() {
    menu_ = ui::showAddMenu(
        add_, {}, [this](const std::string& id) { addFromMenu(id); }, [this] { addFromFile(); });
}

void RuleListEditor::addFromMenu(const std::string& bundleID) {
    add(bundleID);
}

void RuleListEditor::addFromFile() {
    chooseApplications(this, false, panel_, [this](std::vector<std::string> ids) {
        if (!ids.empty()) {
            add(ids.front());
        }
    });
}

void RuleListEditor::add(const std::string& bundleID) {
    dispatch::assertMain();
    note_->hide();
    if (auto* window = windowOf(this); window && table_->isAncestorOf(window->firstResponder())) {
        // A cell is being edited (the add button takes no focus): its editing ends first, as when the user
        // clicks elsewhere, or the table would not open the new rule's cell.
        window->makeFirstResponder(table_);
    }
    if (pendingNew_) {
        endNewRule(QAbstractItemDelegate::NoHint);
    }
    rules_.push_back(core::GroupRule{bundleID, "", appDisplayName(bundleID)});
    reload();
    const int row = int(rules_.size()) - 1;
    table_->selectRow(row);
    table_->scrollToBottom();
    if (!windowOf(this)) {
        handOn();
        return;
    }
    pendingNew_ = true;
    table_->setCurrentCell(row, titleColumn);
    table_->editItem(table_->item(row, titleColumn));
}

void RuleListEditor::removeSelected() {
    dispatch::assertMain();
    std::set<int> selected;
    for (const auto& index : table_->selectionModel()->selectedRows()) {
        selected.insert(index.row());
    }
    if (selected.empty()) {
        return;
    }
    std::vector<core::GroupRule> kept;
    for (std::size_t row = 0; row < rules_.size(); ++row) {
        if (!selected.contains(int(row))) {
            kept.push_back(rules_[row]);
        }
    }
    rules_ = std::move(kept);
    pendingNew_ = false;
    reload();
    remove_->setEnabled(table_->selectionModel()->hasSelection());
    handOn();
}

void RuleListEditor::textEdited(int row, int column, const QString& text) {
    dispatch::assertMain();
    if (row < 0 || row >= int(rules_.size()) || (column != titleColumn && column != groupColumn)) {
        return;
    }
    auto& rule = rules_[std::size_t(row)];
    const std::string value = trimmedSpacesAndTabs(text).toStdString();
    if (column == titleColumn) {
        rule.titleContains = value;
        if (pendingNew_ && value.empty()) {
            // How the editing ends decides whether a new rule without a title is kept.
            return;
        }
    } else if (!value.empty()) {
        rule.group = value;
    } else {
        // A rule without a group name never applies: the cell shows the stored name again.
        reloading_ = true;
        table_->item(row, column)->setText(QString::fromStdString(rule.group));
        reloading_ = false;
        return;
    }
    pendingNew_ = false;
    handOn();
}

bool RuleListEditor::eventFilter(QObject* watched, QEvent* event) {
    // Delete in the table removes the selected rule; Forward Delete does not. Keys typed into a cell go to
    // its field, not here.
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        removeSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RuleListEditor::reload() {
    reloading_ = true;
    table_->clearContents();
    table_->setRowCount(int(rules_.size()));
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const auto& rule = rules_[i];
        const int row = int(i);
        const QString name = QString::fromStdString(appDisplayName(rule.bundleID));
        auto* app = new QTableWidgetItem;
        app->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        app->setData(Qt::AccessibleTextRole, name);
        table_->setItem(row, appColumn, app);
        auto* title = new QTableWidgetItem(QString::fromStdString(rule.titleContains));
        title->setData(Qt::AccessibleTextRole, localized("app.rules.title") + QStringLiteral(", ") + name);
        table_->setItem(row, titleColumn, title);
        auto* group = new QTableWidgetItem(QString::fromStdString(rule.group));
        group->setData(Qt::AccessibleTextRole, localized("app.rules.group") + QStringLiteral(", ") + name);
        table_->setItem(row, groupColumn, group);
    }
    appCells_->fill();
    reloading_ = false;
}

void RuleListEditor::itemChanged(QTableWidgetItem* item) {
    if (reloading_) {
        return;
    }
    textEdited(item->row(), item->column(), item->text());
}

void RuleListEditor::editorClosed(QAbstractItemDelegate::EndEditHint hint) {
    if (pendingNew_) {
        endNewRule(hint);
    }
}

void RuleListEditor::endNewRule(QAbstractItemDelegate::EndEditHint hint) {
    pendingNew_ = false;
    const bool titled = !rules_.back().titleContains.empty();
    // Escape takes the new rule back; so does losing the focus before a title was typed, which tells so.
    // Return or Tab keep it as it stands: an empty title then is the user's choice of any window.
    if (hint == QAbstractItemDelegate::RevertModelCache ||
        (hint == QAbstractItemDelegate::NoHint && !titled)) {
        rules_.pop_back();
        // The editor is still closing: the row goes once it has, unless the rows were reloaded meanwhile.
        dispatch::async(dispatch::mainQueue(), [self = QPointer<RuleListEditor>(this)] {
            if (self && self->table_->rowCount() != int(self->rules_.size())) {
                self->reload();
                self->remove_->setEnabled(self->table_->selectionModel()->hasSelection());
            }
        });
        if (hint == QAbstractItemDelegate::NoHint) {
            note_->show();
            appkit::announce(note_->text().toStdString(), appkit::AnnouncementPriority::medium);
        }
        return;
    }
    handOn();
}

void RuleListEditor::handOn() {
    if (onChange_) {
        onChange_(rules_);
    }
}

} // namespace corvane::ui
