// The settings window: the window, the sidebar of panes, switching panes and fitting the height.
#include "CorvaneUI/settings/SettingsWindowController.h"

#include "CorvaneUI/form/Form.h"
#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/FilePanel.h"
#include "platform/appkit/Symbol.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Bundle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane::ui {

namespace appkit = platform::appkit;
namespace dispatch = platform::dispatch;

namespace {

// Every sidebar row is this tall, because the vertical header below is set to Fixed with this as
// its default section size.
constexpr int sidebarRowHeight = 28;
constexpr double symbolPointSize = 14;
constexpr int symbolWidth = 20;
constexpr int sidebarCellSpacing = 7;
constexpr int sidebarCellInset = 4;
constexpr double footerWidth = 150;
constexpr int footerLeading = 18;
constexpr int footerTrailing = 12;
constexpr int footerBottom = 16;
constexpr int footerGap = 8;
// fitWindow leaves the frame alone when it is within half a point of the target height, so a
// near-equal height does not cause a resize and redraw.
constexpr double fitTolerance = 0.5;
// refreshAppearance blends the window background 6% toward black to get the sidebar colour.
constexpr double sidebarShade = 0.06;

// The localization key of a pane's title and the name of its symbol image.
struct PaneInfo {
    const char* titleKey;
    const char* symbol;
};

// Each of the three enumerators has its own case. The return after the switch is reached only by a
// value outside them.
PaneInfo info(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::general:
        return {"app.pane.general", "gearshape"};
    case SettingsPane::grouping:
        return {"app.pane.grouping", "rectangle.stack"};
    case SettingsPane::shortcuts:
        return {"app.pane.shortcuts", "keyboard"};
    }
    return {"", ""};
}

// Repaints the window in the system colours of its appearance whenever that appearance changes.
class SettingsRoot : public QWidget {
public:
    // buildWindow sets this to refreshAppearance. It is called before the base class handles the
    // event, so the event is still processed normally.
    std::function<void()> onAppearanceChange;

protected:
    bool event(QEvent* event) override {
        if (event->type() == appkit::appearanceChangeEventType() && onAppearanceChange) {
            onAppearanceChange();
        }
        return QWidget::event(event);
    }
};

// The row of a pane: its symbol and its title, coloured by paintSidebarCell.
QWidget* sidebarCell(SettingsPane pane) {
    // The object names "symbol" and "title" are how paintSidebarCell finds the two labels later.
    // The icon is left empty here and only gets its pixmap when the cell is painted. The title's
    // Ignored horizontal policy lets it shrink below its size hint, so a long title does not push
    // against the fixed sidebar width.
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(sidebarCellInset, 0, 0, 0);
    layout->setSpacing(sidebarCellSpacing);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("symbol"));
    icon->setFixedWidth(symbolWidth);
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("title"));
    title->setFont(appkit::systemFont(systemFontSize));
    title->setText(localized(info(pane).titleKey));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(icon);
    layout->addWidget(title, 1);
    layout->setAlignment(Qt::AlignVCenter);
    return cell;
}

// The symbol in the accent colour and the title in the label colour; both white on the selection.
void paintSidebarCell(QWidget* cell, SettingsPane pane, bool selected, appkit::Appearance appearance) {
    // cellWidget returns null for a row with no cell widget. This happens when refreshAppearance
    // runs in buildWindow before reloadSidebar has added any rows.
    if (!cell) {
        return;
    }
    if (auto* icon = cell->findChild<QLabel*>(QStringLiteral("symbol"))) {
        // When no symbol image is found, the icon keeps whatever pixmap it had.
        if (auto image = appkit::symbolImage(info(pane).symbol, symbolPointSize)) {
            const QColor tint = selected
                                    ? QColor(Qt::white)
                                    : appkit::systemColor(appkit::SystemColor::accent).resolved(appearance);
            QPixmap pixmap = QPixmap::fromImage(appkit::tinted(image->pixels, tint));
            // Keeping the source's device pixel ratio makes the pixmap draw at its point size on
            // high-density screens instead of being scaled up.
            pixmap.setDevicePixelRatio(image->pixels.devicePixelRatio());
            icon->setPixmap(pixmap);
        }
    }
    if (auto* title = cell->findChild<QLabel*>(QStringLiteral("title"))) {
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText,
                         selected ? QColor(Qt::white)
                                  : appkit::systemColor(appkit::SystemColor::label).resolved(appearance));
        title->setPalette(palette);
    }
}

// The height a view needs at a width, with its wrapping labels wrapped there.
int fittingHeight(QWidget* view, int width) {
    // Fonts and style sheets count only once the views are polished.
    view->ensurePolished();
    // Children are polished as well as the view, because wrapped label heights depend on the fonts
    // and styles each child resolves.
    for (auto* child : view->findChildren<QWidget*>()) {
        child->ensurePolished();
    }
    if (auto* layout = view->layout()) {
        // Invalidating and then activating forces the layout to recompute with the freshly
        // polished children, instead of returning cached sizes.
        layout->invalidate();
        layout->activate();
        // Wrapping labels make the layout report height-for-width, and totalHeightForWidth
        // includes the layout's own margins. Without wrapping, the size hint's height is used.
        if (layout->hasHeightForWidth()) {
            return layout->totalHeightForWidth(width);
        }
        return layout->totalSizeHint().height();
    }
    return view->sizeHint().height();
}

} // namespace

// Accepts exactly 0 to 2. For example, 1 gives grouping, while -1 or 3 give nullopt.
std::optional<SettingsPane> settingsPane(int rawValue) {
    if (rawValue < 0 || rawValue > int(SettingsPane::shortcuts)) {
        return std::nullopt;
    }
    return SettingsPane(rawValue);
}

// The order matters. buildWindow creates sidebar_ and content_, which reloadSidebar and select
// use. select then builds the first pane and fits the window to it. alive_ holds this controller's
// address for callbacks that keep the shared pointer.
SettingsWindowController::SettingsWindowController(core::SettingsStore& store)
    : store(store), alive_(std::make_shared<SettingsWindowController*>(this)) {
    dispatch::assertMain();
    buildWindow();
    reloadSidebar();
    select(Pane::general);
}

// Nulling alive_ lets callbacks that still hold it see the controller is gone. onWillClose is
// cleared because it captures this. root_ is detached from the window, since the controller, not
// the window, owns it through root_.
SettingsWindowController::~SettingsWindowController() {
    *alive_ = nullptr;
    window_->onWillClose = nullptr;
    alert_.reset();
    panel_.reset();
    window_->setContentView(nullptr);
}

void SettingsWindowController::buildWindow() {
    window_ = std::make_unique<appkit::Window>(Rect{0, 0, windowWidth, initialHeight},
                                               appkit::StyleMask::titled | appkit::StyleMask::closable |
                                                   appkit::StyleMask::miniaturizable);
    // A cell being edited ends its editing when the window goes, so a half-typed rule is not lost.
    window_->onWillClose = [this] { window_->makeFirstResponder(nullptr); };
    // root is moved into root_ once built. The widgets and layouts created with new below end up
    // parented under it through the layouts.
    auto root = std::make_unique<SettingsRoot>();
    root->onAppearanceChange = [this] { refreshAppearance(); };
    auto* layout = new QHBoxLayout(root.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("sidebar"));
    side->setFixedWidth(int(sidebarWidth));
    side->setAutoFillBackground(true);
    sidebarView_ = side;
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    // One column and no rows yet; reloadSidebar adds one row per pane.
    sidebar_ = new QTableWidget(0, 1);
    sidebar_->horizontalHeader()->hide();
    sidebar_->horizontalHeader()->setStretchLastSection(true);
    sidebar_->verticalHeader()->hide();
    sidebar_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sidebar_->verticalHeader()->setDefaultSectionSize(sidebarRowHeight);
    sidebar_->setShowGrid(false);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    sidebar_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport does not fill, and refreshAppearance makes the table's Base transparent, so the
    // shaded sidebarView_ background shows through both.
    sidebar_->viewport()->setAutoFillBackground(false);
    sidebar_->setObjectName(QStringLiteral("panes"));
    appkit::setAccessibility(sidebar_, appkit::AccessibilityElement{
                                           .role = "AXTable", .label = core::L10n::t("app.settings.title")});
    // Every selection change goes through sidebarSelectionChanged, which ignores changes made
    // while reloading_ is set.
    QObject::connect(sidebar_, &QTableWidget::itemSelectionChanged, [this] { sidebarSelectionChanged(); });
    // The footer holds the version line and wraps at 150 points.
    footer_ = wrappingLabel(QString(), smallSystemFontSize, footerWidth, true);
    sideLayout->addWidget(sidebar_, 1);
    sideLayout->addSpacing(footerGap);
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(footerLeading, 0, footerTrailing, footerBottom);
    footerRow->addWidget(footer_);
    sideLayout->addLayout(footerRow);
    layout->addWidget(side);

    content_ = new QWidget;
    auto* contentLayout = new QVBoxLayout(content_);
    // fitWindow adds paneTop and paneBottom back to the pane's height and subtracts twice paneSide
    // from the width, matching these margins.
    contentLayout->setContentsMargins(paneSide, paneTop, paneSide, paneBottom);
    contentLayout->setSpacing(0);
    layout->addWidget(content_, 1);

    root_ = std::move(root);
    window_->setContentView(root_.get());
    // Drawing the window takes longer than building it: only a size that changes is set (and drawn).
    if (window_->contentRect().size != Size{windowWidth, initialHeight}) {
        window_->setContentSize({windowWidth, initialHeight});
    }
    // The sidebar has no rows yet at this point, so the cell painting inside does nothing until
    // reloadSidebar paints again.
    refreshAppearance();
}

// Runs from buildWindow, from every select, and from SettingsRoot whenever the appearance changes.
void SettingsWindowController::refreshAppearance() {
    const auto appearance = window_->effectiveAppearance();
    applyAppearance(root_.get(), appearance);
    // The sidebar a shade darker than the window, its table showing the sidebar through.
    const QColor window = appkit::systemColor(appkit::SystemColor::windowBackground).resolved(appearance);
    QPalette side = sidebarView_->palette();
    side.setColor(QPalette::Window, appkit::blended(window, Qt::black, sidebarShade));
    sidebarView_->setPalette(side);
    QPalette table = sidebar_->palette();
    table.setColor(QPalette::Base, Qt::transparent);
    sidebar_->setPalette(table);
    paintSidebarCells();
}

void SettingsWindowController::reloadSidebar() {
    // The flag keeps the selection changes caused by clearing, resizing and selectRow from
    // reaching select.
    reloading_ = true;
    // The old rows go later; they must not show under the new ones meanwhile.
    for (int row = 0; row < sidebar_->rowCount(); ++row) {
        if (auto* cell = sidebar_->cellWidget(row, 0)) {
            cell->hide();
        }
    }
    sidebar_->clearContents();
    // There is one row per pane, and each row index equals the pane's raw value. This is what lets
    // sidebarSelectionChanged map a row back through settingsPane.
    sidebar_->setRowCount(int(std::size(allSettingsPanes)));
    for (const auto candidate : allSettingsPanes) {
        const int row = int(candidate);
        auto* item = new QTableWidgetItem;
        item->setData(Qt::AccessibleTextRole, localized(info(candidate).titleKey));
        sidebar_->setItem(row, 0, item);
        sidebar_->setCellWidget(row, 0, sidebarCell(candidate));
    }
    sidebar_->selectRow(int(pane));
    reloading_ = false;
    // Painted after reloading_ is cleared, so the current pane's new cell is drawn as selected.
    paintSidebarCells();
}

void SettingsWindowController::paintSidebarCells() {
    const auto appearance = window_->effectiveAppearance();
    for (const auto candidate : allSettingsPanes) {
        // Only the row of the current pane gets the white, selected colours.
        paintSidebarCell(sidebar_->cellWidget(int(candidate), 0), candidate, candidate == pane, appearance);
    }
}

void SettingsWindowController::sidebarSelectionChanged() {
    if (reloading_) {
        return;
    }
    const auto rows = sidebar_->selectionModel()->selectedRows();
    // When nothing is selected, the current pane stays.
    if (rows.isEmpty()) {
        return;
    }
    const auto chosen = settingsPane(rows.front().row());
    // Clicking the pane already on show does not rebuild it.
    if (chosen && *chosen != pane) {
        select(*chosen);
    }
}

void SettingsWindowController::select(Pane next) {
    dispatch::assertMain();
    // The pane on show is built again: an edit still open in it ends first.
    if (QWidget* focus = window_->firstResponder(); paneView_ && paneView_->isAncestorOf(focus)) {
        window_->makeFirstResponder(nullptr);
    }
    // pane is set before selectRow and before refreshAppearance paints the cells, so the new row
    // is the one drawn as selected.
    pane = next;
    window_->setTitle(core::L10n::t(info(next).titleKey));
    // The flag makes the selection signal from this selectRow return early, so select is not
    // entered a second time.
    reloading_ = true;
    sidebar_->selectRow(int(next));
    reloading_ = false;
    // The footer is set on every select. It is left empty when the bundle has no short version.
    footer_->setText(QString::fromStdString(versionLine().value_or("")));

    // The new pane is built before the old one leaves the layout.
    auto* view = buildPane(next);
    auto* layout = content_->layout();
    // takeAt(0) until it returns null empties the layout, removing both the old pane and the
    // stretch added after it.
    while (auto* item = layout->takeAt(0)) {
        // The old pane may be the sender of the action that got here (the language pop-up): it goes later.
        if (auto* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    paneView_ = view;
    // The cast holds because buildWindow gave content_ a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout)->addWidget(view);
    // The stretch keeps the pane at the top and puts any spare height below it.
    static_cast<QVBoxLayout*>(layout)->addStretch(1);
    refreshAppearance();
    // Fitting comes after refreshAppearance so the heights are measured with the current palette
    // and fonts applied.
    fitWindow(view);
}

QWidget* SettingsWindowController::buildPane(Pane which) {
    switch (which) {
    case Pane::general:
        return generalPane();
    case Pane::grouping:
        return groupingPane();
    case Pane::shortcuts:
        return shortcutsPane();
    }
    return generalPane();
}

// The width is 760 - 180 - 2*24 = 532. For example, if the pane fits in 250 at that width, needed
// is 250+16+24 = 290. That is raised to 320, and the title bar height found from frame minus
// content is added.
void SettingsWindowController::fitWindow(QWidget* view) {
    if (!window_) {
        return;
    }
    const Rect frame = window_->frame();
    const double chrome = frame.height() - window_->contentRect().height();
    const int width = int(windowWidth - sidebarWidth) - 2 * paneSide;
    const double needed = double(fittingHeight(view, width)) + paneTop + paneBottom;
    const double target = std::max(minimumPaneHeight, needed) + chrome;
    if (std::abs(frame.height() - target) <= fitTolerance) {
        return;
    }
    // The frame's y grows by what the height loses, so the top edge stays put. For example, a
    // 628-point frame going to 348 moves y up by 280.
    const Rect next{frame.x(), frame.y() + (frame.height() - target), frame.width(), target};
    // A window not on screen yet is drawn when it shows, at its final height.
    const bool visible = window_->isVisible();
    // Animation and display happen only when the window is visible.
    window_->setFrame(next, visible, visible);
}

// "Corvane " followed by the bundle's short version string, or nullopt when the bundle has none.
std::optional<std::string> SettingsWindowController::versionLine() const {
    const auto version = platform::bundle::mainBundle().infoString("CFBundleShortVersionString");
    if (!version) {
        return std::nullopt;
    }
    return "Corvane " + *version;
}

// select runs even for the same pane, so every show re-reads the store. The window is centred only
// when it is not already visible.
void SettingsWindowController::show(std::optional<Pane> next) {
    dispatch::assertMain();
    select(next.value_or(pane));
    if (!window_->isVisible()) {
        window_->center();
    }
    appkit::activate();
    window_->makeKeyAndOrderFront();
    // This also brings the window to the front when the application is not active.
    window_->orderFrontRegardless();
}

} // namespace corvane::ui
