/*
 * Builds the settings editors' lists of applications, plus the helpers that RuleListEditor shares:
 * table look, add and remove buttons, application cells, the add menu and the open panel.
 * AppListEditor keeps `ids_` in row order, and it is the only source of the rows. `reload`
 * rebuilds the table items from it, then `CellViews` puts an icon-and-name cell in each row. `add`
 * and `removeSelected` change `ids_`, reload, and then `handOn` gives `onChange_` the whole set.
 * New identifiers come from the running applications in the add menu or from the open panel that
 * "Other…" opens.
 */
#include "CorvaneUI/settings/AppListEditor.h"

#include "CorvaneUI/form/CellViews.h"
#include "CorvaneUI/form/FilePanels.h"
#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/form/TableStripes.h"
#include "CorvaneUI/form/ViewWindow.h"
#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/Menu.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Icon.h"
#include "platform/workspace/Opening.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

namespace appkit = platform::appkit;
namespace dispatch = platform::dispatch;
namespace workspace = platform::workspace;

namespace {

// In points; `fromPixels` makes 32-pixel images at device pixel ratio 2 so they show 16 points
// wide.
constexpr double iconSide = 16;
constexpr int cellInset = 4;
constexpr int buttonWidth = 24;
constexpr int buttonHeight = 22;
constexpr int menuGap = 4;
constexpr std::string_view appSuffix = ".app";
constexpr const char* applicationsFolder = "/Applications";

// Wraps `image.rgba` in place with 4 bytes per pixel per row; `copy()` gives the result pixels of
// its own before scaling. A 512×512 icon becomes 32×32 pixels, which is 16×16 points.
appkit::Image fromPixels(const workspace::Image& image) {
    QImage pixels(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
    appkit::Image icon;
    icon.pixels = pixels.copy().scaled(int(iconSide * 2), int(iconSide * 2), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation);
    icon.pixels.setDevicePixelRatio(2);
    return icon;
}

// Keeps the image's pixel ratio so a 32-pixel icon stays 16 points in its 16-point label.
QPixmap pixmapOf(const appkit::Image& image) {
    QPixmap pixmap = QPixmap::fromImage(image.pixels);
    pixmap.setDevicePixelRatio(image.pixels.devicePixelRatio());
    return pixmap;
}

QToolButton* listButton(const QString& glyph, const std::string& labelKey) {
    auto* button = new QToolButton;
    button->setText(glyph);
    button->setFixedSize(buttonWidth, buttonHeight);
    button->setAutoRaise(true);
    const std::string label = core::L10n::t(labelKey);
    button->setToolTip(QString::fromStdString(label));
    appkit::setAccessibility(
        button, appkit::AccessibilityElement{.role = "AXButton", .label = label, .press = [button] {
                                                 if (!button->isEnabled()) {
                                                     return false;
                                                 }
                                                 button->click();
                                                 return true;
                                             }});
    return button;
}

} // namespace

// Identifiers of applications that are not installed show as themselves, so the row still names
// something.
std::string appDisplayName(const std::string& bundleID) {
    const auto path = workspace::urlForApplication(bundleID);
    if (!path) {
        return bundleID;
    }
    // Only the bundle's extension goes: a name may hold ".app" elsewhere ("My.app Builder").
    std::string name = workspace::displayName(*path);
    // The size check keeps a name that is exactly ".app" rather than emptying it; "Safari.app"
    // becomes "Safari".
    if (name.size() > appSuffix.size() && name.ends_with(appSuffix)) {
        name.resize(name.size() - appSuffix.size());
    }
    return name;
}

appkit::Image iconForApp(const std::string& bundleID) {
    const auto path = workspace::urlForApplication(bundleID);
    if (!path) {
        return appkit::genericApplicationIcon(iconSide);
    }
    return fromPixels(workspace::iconForFile(*path));
}

// The trailing stretch keeps both buttons at the left; RuleListEditor inserts its note at index 2,
// between the buttons and this stretch.
ListButtons makeListButtons(const std::string& addLabelKey, const std::string& removeLabelKey) {
    ListButtons buttons;
    buttons.bar = new QWidget;
    auto* layout = new QHBoxLayout(buttons.bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buttons.add = listButton(QStringLiteral("+"), addLabelKey);
    buttons.remove = listButton(QStringLiteral("−"), removeLabelKey);
    layout->addWidget(buttons.add);
    layout->addWidget(buttons.remove);
    layout->addStretch(1);
    return buttons;
}

// Rows have a fixed height, so the caller's `height` decides how many fit. AppListEditor passes
// rows × 24 + 2, e.g. 122 for 5 rows.
void shapeListTable(QTableWidget* table, int rowHeight, int height, const std::string& label) {
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setFixedHeight(height);
    TableStripes::install(table);
    appkit::setAccessibility(table, appkit::AccessibilityElement{.role = "AXTable", .label = label});
}

ListButtons stackListEditor(QWidget* editor, QTableWidget* table, const std::string& addLabelKey,
                            const std::string& removeLabelKey) {
    auto buttons = makeListButtons(addLabelKey, removeLabelKey);
    // Gives `editor` this layout, so the editor must not have one yet.
    auto* layout = new QVBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table);
    layout->addWidget(buttons.bar);
    return buttons;
}

// The object names "icon" and "name" let the labels be found later by name.
QWidget* appCell(const std::string& bundleID, int spacing) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(cellInset, 0, cellInset, 0);
    layout->setSpacing(spacing);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(int(iconSide), int(iconSide));
    icon->setPixmap(pixmapOf(iconForApp(bundleID)));
    auto* name = new QLabel(QString::fromStdString(appDisplayName(bundleID)));
    name->setObjectName(QStringLiteral("name"));
    name->setFont(appkit::systemFont(systemFontSize));
    name->setToolTip(QString::fromStdString(bundleID));
    // An ignored horizontal size policy lets a long name be cut off instead of widening the
    // column.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(icon);
    layout->addWidget(name, 1);
    cell->setToolTip(QString::fromStdString(bundleID));
    return cell;
}

std::shared_ptr<appkit::Menu> showAddMenu(QWidget* sender, const std::set<std::string>& listed,
                                          std::function<void(const std::string&)> onApp,
                                          std::function<void()> onOther) {
    dispatch::assertMain();
    auto menu = appkit::Menu::make();
    menu->addItem(appkit::MenuItem::sectionHeaderItem(core::L10n::t("app.list.running")));
    for (const auto& app : runningApps(listed)) {
        appkit::MenuItem item;
        // An application with no localized name is titled by its bundle identifier.
        item.title = app.localizedName.empty() ? *app.bundleID : app.localizedName;
        item.representedObject = *app.bundleID;
        item.image = appkit::applicationIcon(app.pid, iconSide);
        // The bundle identifier travels in `representedObject`; an item whose object is not a
        // string calls nothing.
        item.action = [onApp](const appkit::MenuItem& chosen) {
            if (const auto* id = std::any_cast<std::string>(&chosen.representedObject)) {
                onApp(*id);
            }
        };
        menu->addItem(std::move(item));
    }
    menu->addSeparator();
    appkit::MenuItem other;
    other.title = core::L10n::t("app.list.other");
    other.action = [onOther](const appkit::MenuItem&) { onOther(); };
    menu->addItem(std::move(other));
    // Opens below `sender`'s bottom-left corner, 4 points under it.
    menu->popUp(globalPoint(sender, {0, double(sender->height() + menuGap)}));
    return menu;
}

void chooseApplications(QWidget* owner, bool multiple, std::unique_ptr<appkit::FilePanel>& panel,
                        std::function<void(std::vector<std::string>)> onChosen) {
    dispatch::assertMain();
    // Each call replaces the panel in `panel`, dropping the one of any earlier pick.
    panel = makeFilePanel(appkit::FilePanel::Kind::open);
    panel->allowedFileTypes = {"app"};
    // Application bundles are folders, so the panel must accept folders for them to be chosen at
    // all.
    panel->canChooseDirectories = true;
    panel->allowsMultipleSelection = multiple;
    panel->directory = applicationsFolder;
    panel->prompt = core::L10n::t("app.list.choose");
    auto* shown = panel.get();
    // `finish` only reads the panel through `shown`; Cancel or any answer other than OK hands
    // nothing on.
    auto finish = [shown, onChosen](appkit::ModalResponse response) {
        if (response != appkit::modalResponseOK) {
            return;
        }
        std::vector<std::string> ids;
        for (const auto& path : shown->urls()) {
            if (auto id = workspace::bundleIdentifier(path)) {
                ids.push_back(*id);
            }
        }
        onChosen(std::move(ids));
    };
    // A sheet returns at once and answers later. Without a window, `runModal` blocks and `finish`
    // runs before this function returns.
    if (auto* window = windowOf(owner)) {
        panel->beginSheetModal(*window, finish);
        return;
    }
    finish(panel->runModal());
}

AppListEditor::AppListEditor(const std::string& label, const std::set<std::string>& ids, int rows,
                             std::function<void(std::set<std::string>)> onChange)
    : onChange_(std::move(onChange)) {
    dispatch::assertMain();
    table_ = new QTableWidget(0, 1);
    // Sorting by display name replaces the set's identifier order; the stable sort keeps
    // identifier order for equal names.
    ids_.assign(ids.begin(), ids.end());
    std::vector<std::pair<QString, std::string>> named;
    for (const auto& id : ids_) {
        named.emplace_back(QString::fromStdString(appDisplayName(id)), id);
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return finderLess(a.first, b.first); });
    ids_.clear();
    for (auto& [name, id] : named) {
        ids_.push_back(std::move(id));
    }

    table_->horizontalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shapeListTable(table_, rowHeight, rows * rowHeight + 2, label);
    // Catches the delete keys while the table has focus, since the table would otherwise take
    // them.
    table_->installEventFilter(this);
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    // `CellViews` builds column 0's cell for each row from `ids_`, so `ids_` must match the rows
    // whenever `fill` runs.
    cells_ = new CellViews(table_, 0, [this](int row) { return appCell(ids_[std::size_t(row)], 6); });

    auto buttons = stackListEditor(this, table_, "app.list.add", "app.list.remove");
    add_ = buttons.add;
    remove_ = buttons.remove;
    connect(add_, &QToolButton::clicked, this, [this] { showAddMenu(); });
    connect(remove_, &QToolButton::clicked, this, [this] { removeSelected(); });
    setMinimumWidth(minimumWidth);
    reload();
    // `reload` leaves nothing selected, so there is nothing to remove yet.
    remove_->setEnabled(false);
}

// The panel goes first: an answer it still gets reaches no editor.
AppListEditor::~AppListEditor() {
    panel_.reset();
}

void AppListEditor::showAddMenu() {
    // The menu leaves out applications already in the list.
    const std::set<std::string> listed(ids_.begin(), ids_.end());
    menu_ = ui::showAddMenu(
        add_, listed, [this](const std::string& id) { addFromMenu(id); }, [this] { addFromFile(); });
}

void AppListEditor::addFromMenu(const std::string& bundleID) {
    add({bundleID});
}

void AppListEditor::addFromFile() {
    chooseApplications(this, true, panel_, [this](std::vector<std::string> ids) { add(ids); });
}

// Input duplicates are added only once, because each pushed identifier is found on the next check.
// With `ids_` {A, B}, adding {B, C, C} gives {A, B, C}, and only row 2 is selected.
void AppListEditor::add(const std::vector<std::string>& ids) {
    dispatch::assertMain();
    const std::size_t before = ids_.size();
    for (const auto& id : ids) {
        if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) {
            ids_.push_back(id);
        }
    }
    if (ids_.size() == before) {
        return;
    }
    reload();
    table_->clearSelection();
    // In multi selection each `selectRow` adds its row instead of replacing the last one; the mode
    // is put back right after.
    table_->setSelectionMode(QAbstractItemView::MultiSelection);
    for (std::size_t row = before; row < ids_.size(); ++row) {
        table_->selectRow(int(row));
    }
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Scrolls to the last new row so the additions can be seen.
    table_->scrollToItem(table_->item(int(ids_.size()) - 1, 0));
    handOn();
}

// Keeps the remaining rows in their order and hands on the set only when something was selected.
void AppListEditor::removeSelected() {
    dispatch::assertMain();
    std::set<int> selected;
    for (const auto& index : table_->selectionModel()->selectedRows()) {
        selected.insert(index.row());
    }
    if (selected.empty()) {
        return;
    }
    std::vector<std::string> kept;
    for (std::size_t row = 0; row < ids_.size(); ++row) {
        if (!selected.contains(int(row))) {
            kept.push_back(ids_[row]);
        }
    }
    ids_ = std::move(kept);
    reload();
    // The reload dropped the selection, so this normally disables the minus.
    remove_->setEnabled(table_->selectionModel()->hasSelection());
    handOn();
}

// Catches the delete keys when they reach the editor itself rather than the table.
void AppListEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        removeSelected();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AppListEditor::eventFilter(QObject* watched, QEvent* event) {
    // Delete and Forward Delete in the focused table remove the selection.
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            removeSelected();
            // Consuming the key keeps the table from acting on it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppListEditor::reload() {
    // Rebuilds every item. Each row stores its identifier under `Qt::UserRole` and its display
    // name as accessible text, and its cell widget comes from `fill`.
    table_->clearContents();
    table_->setRowCount(int(ids_.size()));
    for (std::size_t row = 0; row < ids_.size(); ++row) {
        auto* item = new QTableWidgetItem;
        item->setData(Qt::UserRole, QString::fromStdString(ids_[row]));
        item->setData(Qt::AccessibleTextRole, QString::fromStdString(appDisplayName(ids_[row])));
        table_->setItem(int(row), 0, item);
    }
    cells_->fill();
}

void AppListEditor::selectionChanged() {
    // Only enables the minus while some row is selected.
    remove_->setEnabled(table_->selectionModel()->hasSelection());
}

void AppListEditor::handOn() {
    if (onChange_) {
        // The order of rows is lost here: the callback gets a set.
        onChange_(std::set<std::string>(ids_.begin(), ids_.end()));
    }
}

} // namespace corvane::ui
