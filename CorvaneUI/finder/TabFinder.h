#pragma once

#include "CorvaneUI/finder/TabFinderEntry.h"
#include "platform/appkit/Window.h"
#include "platform/workspace/Workspace.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace corvane::ui {

// The window that finds a tab by typing: a search field above the list of entries. Typing narrows the
// list, up and down move the selection, Return or a double click picks, Escape closes. It reports the
// index of the picked entry in the order given; what the entries are and what a pick does is the
// creator's. Made for one showing. Main thread only.
class TabFinder final {
public:
    // What the search field does with a key instead of editing.
    enum class Command { moveUp, moveDown, insertNewline, cancelOperation };

    static constexpr double width = 480;
    static constexpr double height = 360;
    static constexpr int rowHeight = 40;
    static constexpr int margin = 12;
    static constexpr int fieldGap = 10;
    static constexpr int emptyLabelTop = 24;
    static constexpr int iconSide = 22;
    static constexpr int iconGap = 8;

    explicit TabFinder(std::vector<TabFinderEntry> entries);
    ~TabFinder();
    TabFinder(const TabFinder&) = delete;
    TabFinder& operator=(const TabFinder&) = delete;

    // In front, the cursor in the search field.
    void show();
    void close();
    // Lists the entries that the search text matches and selects the first.
    void filter();
    // Clamps the row to the listed ones; nothing when none is listed.
    void select(int row);
    // True when the key was handled.
    bool handleCommand(Command command);
    void pickSelected();

    // Called with the picked entry's index in the order given.
    std::function<void(int)> onPick;

    const std::vector<TabFinderEntry>& entries() const { return entries_; }
    // Indices of the listed entries, in entry order.
    const std::vector<int>& shown() const { return shown_; }
    // -1 when no row is selected.
    int selectedRow() const;
    bool picked() const { return picked_; }
    platform::appkit::Window& window() const { return *window_; }
    QLineEdit& field() const { return *field_; }
    QTableWidget& table() const { return *table_; }
    QLabel& emptyLabel() const { return *empty_; }

private:
    void reload();
    // The view and its rows in the colours of the window's appearance.
    void refreshAppearance();
    // The rows' texts in the colours of their selection state.
    void showSelection();
    void windowWillClose();
    QWidget* rowView(const TabFinderEntry& entry) const;

    const std::vector<TabFinderEntry> entries_;
    std::optional<platform::workspace::RunningApplication> prev_;
    bool picked_ = false;
    std::vector<int> shown_;
    // The view outlives the window that shows it.
    std::unique_ptr<QWidget> view_;
    QLineEdit* field_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* empty_ = nullptr;
    std::unique_ptr<platform::appkit::Window> window_;
};

} // namespace corvane::ui
