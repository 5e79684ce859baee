/*
 * Builds the window picker's view on first use and turns ticks into a list of window numbers. When
 * fewer candidates are offered than the wording's minimum, the view holds only the empty text: no
 * checkboxes and no add button are made, so ticking, Return and adding have nothing to act on.
 * Otherwise it shows a heading, a scrolling list of checkbox rows, one per candidate and tagged
 * with its index, and the add button, which starts disabled. Each toggle recounts the ticked boxes
 * to enable or disable the button. The button's click, or Return while it is enabled, calls add,
 * which maps the ticked tags back to candidate ids for onAdd.
 */
#include "CorvaneUI/strip/WindowPicker.h"

#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/strip/TabCell.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/ViewHooks.h"
#include "platform/dispatch/Dispatch.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane::ui {

using namespace platform;

namespace {

// The picker's view: Return presses the add button.
class PickerView : public QWidget {
public:
    explicit PickerView(std::function<void()> onReturn) : onReturn_(std::move(onReturn)) {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Return is consumed here; other keys go on to the base class.
            onReturn_();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> onReturn_;
};

constexpr double rowFontSize = 13;
constexpr int rowIconSize = 16;

// A label of a row that lets the pointer through to its checkbox.
QLabel* rowLabel(const QString& text, const QFont& font, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    // Lets a press on the text reach the checkbox underneath, so the whole row ticks.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shows titles literally, even when they look like rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The checkbox draws only its box; beside it the icon, the application's name in medium weight and the
// window's title in the secondary colour, the line cut at its end when it does not fit.
void fillRow(PickerCheckbox* box, const WindowCandidate& c, const QString& secondaryStyle) {
    auto* style = box->style();
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    auto* row = new QHBoxLayout(box);
    // Starts the icon just past the box and its label spacing, which the checkbox still draws
    // itself.
    row->setContentsMargins(indicator, 0, 0, 0);
    row->setSpacing(0);

    // A candidate without an icon shows the shared fallback icon.
    const auto& image = c.icon ? *c.icon : TabCell::fallbackIcon();
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("icon"));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setFixedSize(rowIconSize, rowIconSize);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap::fromImage(image.pixels));
    row->addWidget(icon);

    // The space left for text once the box and icon are placed; both labels must fit in it.
    double room = WindowPicker::rowWidth - indicator - rowIconSize;
    const QFont nameFont = appkit::systemFont(rowFontSize, appkit::SymbolWeight::medium);
    // The leading spaces separate the name from the icon, since the row's spacing is zero.
    const QString name = appkit::truncated(QStringLiteral("  ") + QString::fromStdString(c.appName), nameFont,
                                           room, appkit::Truncation::tail);
    row->addWidget(rowLabel(name, nameFont, "appName"));
    // Whatever the name leaves goes to the title; a name that fills the row leaves no title at
    // all.
    room -= QFontMetricsF(nameFont).horizontalAdvance(name);
    if (!c.title.empty() && room > 0) {
        const QFont titleFont = appkit::systemFont(rowFontSize);
        auto* title = rowLabel(appkit::truncated(QStringLiteral("  ") + QString::fromStdString(c.title),
                                                 titleFont, room, appkit::Truncation::tail),
                               titleFont, "title");
        title->setStyleSheet(secondaryStyle);
        row->addWidget(title);
    }
    // Pushes the labels to the left when they are narrower than the row.
    row->addStretch(1);
}

} // namespace

PickerButton::PickerButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    // The first click acts even when the picker's panel is not key.
    appkit::setAcceptsFirstMouse(this, true);
}

PickerCheckbox::PickerCheckbox(QWidget* parent) : QCheckBox(parent) {
    appkit::setAcceptsFirstMouse(this, true);
}

bool PickerCheckbox::hitButton(const QPoint& pos) const {
    // The names beside the box are its title: a click anywhere on the row ticks it.
    return rect().contains(pos);
}

WindowPicker::WindowPicker(std::vector<WindowCandidate> candidates, Wording wording,
                           std::function<void(std::vector<std::uint32_t>)> onAdd)
    : candidates_(std::move(candidates)), wording_(std::move(wording)), onAdd_(std::move(onAdd)) {}

WindowPicker::~WindowPicker() = default;

QWidget* WindowPicker::view() {
    if (!view_) {
        loadView();
    }
    return view_.get();
}

PickerButton& WindowPicker::addButton() {
    if (!addButton_) {
        addButton_ = new PickerButton(QString::fromStdString(wording_.button));
        // Clicking always calls add, which checks the minimum again.
        QObject::connect(addButton_, &QPushButton::clicked, [this] { add(); });
    }
    return *addButton_;
}

int WindowPicker::listHeight() const {
    // Caps the height at ten rows and scrolls the rest: 25 candidates give min(25, 10) * 24 = 240,
    // while 3 give 72.
    return std::min(int(candidates_.size()), visibleRows) * rowHeight;
}

void WindowPicker::loadView() {
    dispatch::assertMain();
    auto view = std::make_unique<PickerView>([this] {
        // Return acts only while the button is enabled, that is, once enough boxes are ticked. In
        // the empty case the button is never made, so Return does nothing.
        if (addButton_ && addButton_->isEnabled()) {
            add();
        }
    });
    auto* stack = new QVBoxLayout(view.get());
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stack->setSpacing(8);
    // For example, a minimum of 2 with one candidate shows only the empty text.
    if (int(candidates_.size()) < wording_.minimum) {
        stack->setContentsMargins(14, 12, 14, 12);
        emptyLabel_ = new QLabel(QString::fromStdString(wording_.empty));
        emptyLabel_->setStyleSheet(secondaryTextStyle(view.get()));
        stack->addWidget(emptyLabel_);
        view->adjustSize();
        view_ = std::move(view);
        return;
    }
    stack->setContentsMargins(12, 10, 12, 12);
    auto* heading = new QLabel(QString::fromStdString(wording_.title));
    heading->setFont(appkit::systemFont(11, appkit::SymbolWeight::semibold));
    heading->setStyleSheet(secondaryTextStyle(view.get()));
    stack->addWidget(heading);

    list_ = new QWidget;
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        const auto& c = candidates_[i];
        auto* box = new PickerCheckbox;
        // The tag is the candidate's index; add uses it to find the window id.
        box->tag = int(i);
        box->setFixedSize(rowWidth, rowHeight);
        fillRow(box, c, secondaryTextStyle(view.get()));
        appkit::AccessibilityElement element;
        element.role = "AXCheckBox";
        element.label = c.title.empty() ? c.appName : c.appName + ", " + c.title;
        // An accessibility press clicks the box, which toggles it and so recounts the ticks like a
        // pointer click.
        element.press = [box] {
            box->click();
            return true;
        };
        appkit::setAccessibility(box, element);
        // Every toggle triggers a full recount.
        QObject::connect(box, &QCheckBox::toggled, [this] { toggled(); });
        rows->addWidget(box);
        checkboxes_.push_back(box);
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(list_);
    // The list takes the scroll area's width, and its height from the fixed-height rows.
    scroll->setWidgetResizable(true);
    scroll->setFixedSize(listWidth, listHeight());
    stack->addWidget(scroll);

    // Nothing is ticked yet, so the button starts disabled. As the default button, it is the one
    // Return stands for.
    addButton().setEnabled(false);
    addButton().setDefault(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(&addButton());
    stack->addLayout(buttonRow);
    view->adjustSize();
    view_ = std::move(view);
}

void WindowPicker::toggled() {
    dispatch::assertMain();
    int ticked = 0;
    for (auto* box : checkboxes_) {
        ticked += box->isChecked() ? 1 : 0;
    }
    // For example, with a minimum of 2 and one box ticked, the button stays disabled.
    addButton().setEnabled(ticked >= wording_.minimum);
}

void WindowPicker::add() {
    dispatch::assertMain();
    std::vector<std::uint32_t> windows;
    for (auto* box : checkboxes_) {
        if (box->isChecked()) {
            windows.push_back(candidates_[std::size_t(box->tag)].id);
        }
    }
    // Checked again so that a direct call with too few ticks, or with no onAdd, does nothing.
    if (int(windows.size()) >= wording_.minimum && onAdd_) {
        onAdd_(std::move(windows));
    }
}

} // namespace corvane::ui
