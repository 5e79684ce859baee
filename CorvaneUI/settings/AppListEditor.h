#pragma once

#include "platform/appkit/Image.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTableWidget;

namespace platform::appkit {
class FilePanel;
class Menu;
} // namespace platform::appkit
class QToolButton;

namespace corvane::ui {

class CellViews;

// The name the file viewer shows for the application of that bundle identifier, without a trailing ".app";
// the identifier itself when no such application is installed.
std::string appDisplayName(const std::string& bundleID);
// The application's icon at 16 points; the generic application icon when it is not installed.
platform::appkit::Image iconForApp(const std::string& bundleID);

// The add and remove buttons under a list editor's table: a plus that offers the running applications and
// a choice from the Applications folder, and a minus that removes the selection.
struct ListButtons {
    QWidget* bar = nullptr;
    QToolButton* add = nullptr;
    QToolButton* remove = nullptr;
};
ListButtons makeListButtons(const std::string& addLabelKey, const std::string& removeLabelKey);
// The look both list editors' tables share: rows `rowHeight` points tall with stripes, no grid, whole rows
// selected, `height` points tall, and `label` for accessibility.
void shapeListTable(QTableWidget* table, int rowHeight, int height, const std::string& label);
// Lays a list editor out, its table over the add and remove buttons, which it returns.
ListButtons stackListEditor(QWidget* editor, QTableWidget* table, const std::string& addLabelKey,
                            const std::string& removeLabelKey);
// A cell of an application: its icon and name, the bundle identifier as tool tip.
QWidget* appCell(const std::string& bundleID, int spacing);
// The add menu of the list editors: a header, the running applications not in `listed` (each choosing its
// bundle identifier), a separator and "Other…"; opened under `sender`.
// The menu is the caller's to keep while it is open.
std::shared_ptr<platform::appkit::Menu> showAddMenu(QWidget* sender, const std::set<std::string>& listed,
                                                    std::function<void(const std::string&)> onApp,
                                                    std::function<void()> onOther);
// The open panel of the list editors: applications in "/Applications", confirmed with "Choose"; a sheet on
// the window of `owner` when it has one, else application-modal. The editor keeps the panel in `panel`, so
// a panel that outlives its editor is gone with it and chooses nothing. `onChosen` gets the identifiers of
// the chosen bundles, in the panel's order, skipping what is no bundle.
void chooseApplications(QWidget* owner, bool multiple, std::unique_ptr<platform::appkit::FilePanel>& panel,
                        std::function<void(std::vector<std::string>)> onChosen);

// The settings window's editor of a set of applications: one row per application with its icon and name,
// sorted by name when made; added applications go to the end. Every change hands the whole new set to
// `onChange`. Main thread only.
class AppListEditor : public QWidget {
public:
    static constexpr int rowHeight = 24;
    static constexpr int minimumWidth = 380;

    AppListEditor(const std::string& label, const std::set<std::string>& ids, int rows,
                  std::function<void(std::set<std::string>)> onChange);
    ~AppListEditor() override;

    void showAddMenu();
    void addFromMenu(const std::string& bundleID);
    void addFromFile();
    // Appends the identifiers not listed yet, selects them and hands on the new set; nothing when none is
    // new.
    void add(const std::vector<std::string>& ids);
    void removeSelected();

    const std::vector<std::string>& ids() const { return ids_; }
    QTableWidget& table() const { return *table_; }
    QToolButton& addButton() const { return *add_; }
    QToolButton& removeButton() const { return *remove_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void selectionChanged();
    void handOn();

    std::vector<std::string> ids_;
    std::function<void(std::set<std::string>)> onChange_;
    QTableWidget* table_ = nullptr;
    QToolButton* add_ = nullptr;
    QToolButton* remove_ = nullptr;
    CellViews* cells_ = nullptr;
    std::unique_ptr<platform::appkit::FilePanel> panel_;
    std::shared_ptr<platform::appkit::Menu> menu_;
};

} // namespace corvane::ui
