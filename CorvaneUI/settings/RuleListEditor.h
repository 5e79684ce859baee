#pragma once

#include "core/store/GroupRule.h"

#include <QAbstractItemDelegate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace platform::appkit {
class FilePanel;
class Menu;
} // namespace platform::appkit

namespace corvane::ui {

class CellViews;

// The grouping pane's editor of title rules: application, title text and group name in three columns, the
// last two edited in place. A rule is handed on whole (every rule, in stored order) when the user ends
// editing a cell (Return, Tab, or leaving it), never while typing: a half-typed title or a pause would
// otherwise regroup windows the user never meant to group. A new rule opens its title cell for editing and
// is handed on when that editing ends, except that Escape takes it back, and a new rule left without a
// title when the field loses the focus (a click elsewhere, the window closing) is dropped with a note:
// an empty title matches every window of the application. Main thread only.
class RuleListEditor : public QWidget {
public:
    struct Column {
        const char* identifier;
        const char* titleKey;
        int width;
    };
    static constexpr Column columns[] = {
        {"app", "app.rules.app", 150}, {"title", "app.rules.title", 110}, {"group", "app.rules.group", 106}};
    static constexpr int appColumn = 0;
    static constexpr int titleColumn = 1;
    static constexpr int groupColumn = 2;
    static constexpr int rowHeight = 24;
    static constexpr int tableHeight = 104;
    static constexpr int minimumWidth = 380;

    RuleListEditor(std::vector<core::GroupRule> rules,
                   std::function<void(std::vector<core::GroupRule>)> onChange);
    ~RuleListEditor() override;

    void showAddMenu();
    void addFromMenu(const std::string& bundleID);
    void addFromFile();
    // Appends a rule for the application (any title, its name as group) and opens its title for editing.
    void add(const std::string& bundleID);
    void removeSelected();
    // The user ended editing the cell at `row` and `column` with `text` in it.
    void textEdited(int row, int column, const QString& text);

    const std::vector<core::GroupRule>& rules() const { return rules_; }
    QTableWidget& table() const { return *table_; }
    QToolButton& addButton() const { return *add_; }
    QToolButton& removeButton() const { return *remove_; }
    // Tells that a new rule was dropped unfinished; hidden until then.
    QLabel& note() const { return *note_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void itemChanged(QTableWidgetItem* item);
    void editorClosed(QAbstractItemDelegate::EndEditHint hint);
    // The new rule's editing ended as `hint` says: it is handed on, taken back or dropped.
    void endNewRule(QAbstractItemDelegate::EndEditHint hint);
    void handOn();

    std::vector<core::GroupRule> rules_;
    std::function<void(std::vector<core::GroupRule>)> onChange_;
    QTableWidget* table_ = nullptr;
    QToolButton* add_ = nullptr;
    QToolButton* remove_ = nullptr;
    QLabel* note_ = nullptr;
    CellViews* appCells_ = nullptr;
    std::unique_ptr<platform::appkit::FilePanel> panel_;
    std::shared_ptr<platform::appkit::Menu> menu_;
    // A new rule not handed on yet: it goes when the editing of its title ends.
    bool pendingNew_ = false;
    bool reloading_ = false;
};

} // namespace corvane::ui
