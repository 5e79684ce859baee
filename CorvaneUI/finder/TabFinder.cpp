/*
 * Shows a window with a search field over a list of tabs and hands the chosen entry's index to
 * onPick. For each visible row, shown_ holds an index into entries_. It starts as every entry in
 * order; each edit of the field replaces it with core::tabSearch's result, rebuilds the rows and
 * selects the first. The field keeps the focus and turns the arrow, return and escape keys into
 * commands that move the selection, pick or close. Closing without a pick gives the front back to
 * the application that was frontmost when show ran.
 */
#include "CorvaneUI/finder/TabFinder.h"

#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/strip/TabItem.h"
#include "core/text/L10n.h"
#include "core/text/TabSearch.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/SystemColor.h"
#include "platform/dispatch/Dispatch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::ui {

using namespace platform;

namespace {

constexpr int titleDetailSpacing = 1;

QString text(const std::string& key) {
    return QString::fromStdString(core::L10n::t(key));
}

// The search field: the keys that move or pick go to the finder instead of the text.
class FinderField : public QLineEdit {
public:
    explicit FinderField(std::function<bool(TabFinder::Command)> onCommand, QWidget* parent)
        : QLineEdit(parent), onCommand_(std::move(onCommand)) {}

protected:
    // A key is swallowed only when it maps to a command and the finder takes it; otherwise the
    // line edit handles it as ordinary editing.
    void keyPressEvent(QKeyEvent* event) override {
        if (auto command = commandOf(event->key()); command && onCommand_(*command)) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    static std::optional<TabFinder::Command> commandOf(int key) {
        switch (key) {
        case Qt::Key_Up:
            return TabFinder::Command::moveUp;
        case Qt::Key_Down:
            return TabFinder::Command::moveDown;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return TabFinder::Command::insertNewline;
        case Qt::Key_Escape:
            return TabFinder::Command::cancelOperation;
        default:
            return std::nullopt;
        }
    }

    std::function<bool(TabFinder::Command)> onCommand_;
};

// The plain content view: the field along the top, the list below it, the empty text over the list.
class FinderView : public QWidget {
public:
    QLineEdit* field = nullptr;
    QTableWidget* table = nullptr;
    QLabel* empty = nullptr;

protected:
    // Laid out by hand: the field inset by the margin, and the list at full width from fieldGap
    // below the field to the bottom, never with negative height. The empty text is centred
    // emptyLabelTop below the list's top.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int m = TabFinder::margin;
        const int fieldHeight = field->sizeHint().height();
        field->setGeometry(m, m, width() - 2 * m, fieldHeight);
        const int top = m + fieldHeight + TabFinder::fieldGap;
        table->setGeometry(0, top, width(), std::max(0, height() - top));
        const QSize label = empty->sizeHint();
        empty->setGeometry((width() - label.width()) / 2, top + TabFinder::emptyLabelTop, label.width(),
                           label.height());
    }
};

// An application icon drawn at the view's size.
class IconView : public QWidget {
public:
    explicit IconView(appkit::Image image) : image_(std::move(image)) {
        setFixedSize(TabFinder::iconSide, TabFinder::iconSide);
    }

protected:
    // Passes the label colour resolved against this view's appearance along with the image.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        appkit::drawImage(painter, image_, QRectF(rect()),
                          appkit::systemColor(appkit::SystemColor::label).resolved(this));
    }

private:
    appkit::Image image_;
};

// The text is cut with a trailing ellipsis to fit width; the ignored horizontal size policy keeps
// a long label from widening its row.
QLabel* rowLabel(const std::string& value, const QFont& font, double width) {
    auto* label = new QLabel;
    label->setFont(font);
    label->setText(appkit::truncated(QString::fromStdString(value), font, width, appkit::Truncation::tail));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Built once on first use and shared by every row without an icon of its own.
const appkit::Image& genericIcon() {
    static const appkit::Image icon = appkit::genericApplicationIcon(TabFinder::iconSide);
    return icon;
}

} // namespace

TabFinder::TabFinder(std::vector<TabFinderEntry> entries) : entries_(std::move(entries)) {
    dispatch::assertMain();
    // Until something is typed, every entry shows, with row i being entry i.
    shown_.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        shown_[i] = int(i);
    }
    window_ = std::make_unique<appkit::Window>(Rect{0, 0, width, height},
                                               appkit::StyleMask::titled | appkit::StyleMask::closable);
    window_->setTitle(core::L10n::t("tabFinder.title"));
    window_->setHidesOnDeactivate(true);
    // These callbacks capture this; the destructor clears them, so the window never calls into a
    // destroyed finder.
    window_->onWillClose = [this] { windowWillClose(); };
    window_->onAppearanceChange = [this] { refreshAppearance(); };

    auto view = std::make_unique<FinderView>();
    // The field, the list and the empty text are children of the view, which owns them. The view
    // itself is kept in view_ and given to the window by pointer.
    field_ = new FinderField([this](Command command) { return handleCommand(command); }, view.get());
    field_->setPlaceholderText(text("tabFinder.placeholder"));
    appkit::setAccessibility(field_, appkit::AccessibilityElement{.role = "AXTextField",
                                                                  .label = core::L10n::t("tabFinder.title")});
    QObject::connect(field_, &QLineEdit::textChanged, [this] { filter(); });

    table_ = new QTableWidget(0, 1, view.get());
    table_->setHorizontalHeaderLabels({QStringLiteral("tab")});
    table_->horizontalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(rowHeight);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    // The cursor stays in the search field, which takes every key.
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->viewport()->setAutoFillBackground(false);
    appkit::setAccessibility(
        table_, appkit::AccessibilityElement{.role = "AXTable", .label = core::L10n::t("tabBar.tabs")});
    QObject::connect(table_, &QTableWidget::cellDoubleClicked, [this] { pickSelected(); });
    QObject::connect(table_, &QTableWidget::itemSelectionChanged, [this] { showSelection(); });

    empty_ = new QLabel(text("tabFinder.none"), view.get());

    view->field = field_;
    view->table = table_;
    view->empty = empty_;
    view_ = std::move(view);
    window_->setContentView(view_.get());
    window_->makeFirstResponder(field_);
    // refreshAppearance builds the first rows; select(0) then selects the first one, or nothing
    // when there are no entries.
    refreshAppearance();
    select(0);
}

void TabFinder::refreshAppearance() {
    applyAppearance(view_.get(), window_->effectiveAppearance());
    empty_->setStyleSheet(secondaryTextStyle(view_.get()));
    // The rows are made again in the colours of the appearance, the selection kept.
    const int selected = selectedRow();
    reload();
    if (selected >= 0) {
        select(selected);
    }
}

TabFinder::~TabFinder() {
    window_->onWillClose = nullptr;
    window_->onAppearanceChange = nullptr;
}

void TabFinder::show() {
    dispatch::assertMain();
    // Taken before activate, which makes this application frontmost and would leave
    // frontmostOtherApp empty.
    prev_ = frontmostOtherApp();
    appkit::activate();
    window_->center();
    window_->makeKeyAndOrderFront();
    window_->makeFirstResponder(field_);
}

void TabFinder::close() {
    dispatch::assertMain();
    // Only a visible window is closed, so escape on a hidden finder does nothing.
    if (window_->isVisible()) {
        window_->close();
    }
}

void TabFinder::filter() {
    dispatch::assertMain();
    std::vector<std::vector<std::string>> texts;
    texts.reserve(entries_.size());
    for (const auto& entry : entries_) {
        texts.push_back(entry.search);
    }
    // tabSearch gets the query and each entry's search texts and returns the entry indices to
    // show; the selection then goes back to the first row.
    shown_ = core::tabSearch(field_->text().toStdString(), texts);
    reload();
    select(0);
}

void TabFinder::reload() {
    // The selection is cleared before the rows are replaced, so showSelection then colours every
    // new row as unselected.
    table_->clearSelection();
    table_->setRowCount(int(shown_.size()));
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        table_->setCellWidget(int(row), 0, rowView(entries_[std::size_t(shown_[row])]));
    }
    empty_->setVisible(shown_.empty());
    showSelection();
}

void TabFinder::select(int row) {
    dispatch::assertMain();
    if (shown_.empty()) {
        return;
    }
    // Clamping stops the keys at the ends: moving up with no selection (-1 - 1 = -2) selects row
    // 0, and moving down from the last row n-1 stays on n-1.
    const int clamped = std::clamp(row, 0, int(shown_.size()) - 1);
    table_->selectRow(clamped);
    table_->scrollTo(table_->model()->index(clamped, 0));
}

void TabFinder::showSelection() {
    // On the selection's accent fill both lines are white, as the system draws a selected row's text: the
    // secondary grey of the detail, and the label colour's translucent white in the dark appearance, do
    // not read on it. Palettes only: a style sheet taken off again leaves the application's colours.
    const int selected = selectedRow();
    // Colours are resolved against the table, so they follow its current appearance.
    const auto colour = [this](appkit::SystemColor c) { return appkit::systemColor(c).resolved(table_); };
    for (int row = 0; row < table_->rowCount(); ++row) {
        auto* cell = table_->cellWidget(row, 0);
        if (!cell) {
            continue;
        }
        for (auto* label : cell->findChildren<QLabel*>()) {
            // The detail line is told apart by the object name that rowView gives it.
            const bool detail = label->objectName() == QLatin1String("detail");
            const QColor text = row == selected ? QColor(Qt::white)
                                : detail        ? colour(appkit::SystemColor::secondaryLabel)
                                                : colour(appkit::SystemColor::label);
            // Text as well: a label over a table's viewport may take its text role from there.
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, text);
            palette.setColor(QPalette::Text, text);
            label->setPalette(palette);
        }
    }
}

int TabFinder::selectedRow() const {
    const auto rows = table_->selectionModel()->selectedRows();
    // Returns -1 when nothing is selected, which both select and pickSelected handle.
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool TabFinder::handleCommand(Command command) {
    switch (command) {
    case Command::moveUp:
        select(selectedRow() - 1);
        return true;
    case Command::moveDown:
        select(selectedRow() + 1);
        return true;
    case Command::insertNewline:
        pickSelected();
        return true;
    case Command::cancelOperation:
        close();
        return true;
    }
    // Reached only by a value outside the enumerators; the field then edits normally.
    return false;
}

void TabFinder::pickSelected() {
    dispatch::assertMain();
    const int row = selectedRow();
    // No selection (-1) or a row past the list picks nothing.
    if (row < 0 || row >= int(shown_.size())) {
        return;
    }
    const int index = shown_[std::size_t(row)];
    // Set before close, so windowWillClose does not give the front back to the previous
    // application.
    picked_ = true;
    close();
    // The callback may end this finder: nothing of it is touched afterwards.
    if (auto pick = onPick) {
        pick(index);
    }
}

void TabFinder::windowWillClose() {
    // prev_ is dropped on every close, so a later close never reuses an old application.
    if (!picked_ && prev_) {
        workspace::activate(prev_->pid);
    }
    prev_.reset();
}

QWidget* TabFinder::rowView(const TabFinderEntry& entry) const {
    auto* cell = new QWidget;
    // Presses go through to the list, which selects and picks.
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* stack = new QHBoxLayout(cell);
    stack->setContentsMargins(margin, 0, margin, 0);
    stack->setSpacing(iconGap);
    stack->addWidget(new IconView(entry.icon ? *entry.icon : genericIcon()), 0, Qt::AlignVCenter);

    // The scroll bar's width is always reserved, so the truncation does not change when the bar
    // appears or goes.
    const int scroller = table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const double textWidth = width - 2 * margin - iconSide - iconGap - scroller;
    const std::string title = shownTitle(entry.title);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(titleDetailSpacing);
    labels->addWidget(rowLabel(title, appkit::systemFont(systemFontSize), textWidth));
    auto* detail = rowLabel(entry.detail, appkit::systemFont(smallSystemFontSize), textWidth);
    detail->setObjectName(QStringLiteral("detail"));
    labels->addWidget(detail);
    stack->addLayout(labels, 1);
    stack->setAlignment(labels, Qt::AlignVCenter);

    // Read out as the title and the detail joined by a comma, or as the title alone when there is
    // no detail.
    appkit::setAccessibility(
        cell, appkit::AccessibilityElement{
                  .role = "AXCell", .label = entry.detail.empty() ? title : title + ", " + entry.detail});
    return cell;
}

} // namespace corvane::ui
