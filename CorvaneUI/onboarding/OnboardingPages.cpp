// The onboarding window's two pages: the permission page and the ready page.
#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/menu/StatusIcon.h"
#include "CorvaneUI/onboarding/DragIllustration.h"
#include "CorvaneUI/onboarding/OnboardingWindowController.h"
#include "core/text/L10n.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/ProgressIndicator.h"
#include "platform/appkit/Symbol.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/Window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace corvane::ui {

namespace appkit = platform::appkit;
using core::L10n;

namespace {

// This is the width of the Panel and of every word-wrapping label added through
// OnboardingStack::add, and also the room given to the titles.
constexpr int wrapWidth = 400;
// Used both as the Panel's side margins and subtracted twice from the panel heading's room.
constexpr int panelInsetX = 16;
// The hand symbol and its gap beside the panel's heading; the spinner and its gap beside the waiting note.
constexpr int symbolRoom = 20 + 12;
constexpr int spinnerRoom = 24;
constexpr double regularSize = 13;
constexpr double smallSize = 11;
constexpr double titleSize = 22;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

QString colourStyle(appkit::SystemColor which, appkit::Appearance look) {
    // Resolved once, at build time, against the given appearance. The labels keep that colour
    // until the page is rebuilt, which the controller does when the appearance changes.
    return QStringLiteral("color: %1").arg(appkit::systemColor(which).resolved(look).name(QColor::HexArgb));
}

// A label on one line while it fits `room`; a longer text (a long word of another language) wraps there
// instead of being cut off.
QLabel* oneLine(const std::string& value, const QFont& font, appkit::Appearance look, int room,
                appkit::SystemColor colour = appkit::SystemColor::label,
                Qt::Alignment align = Qt::AlignHCenter) {
    auto* label = new QLabel(text(value));
    label->setFont(font);
    label->setStyleSheet(colourStyle(colour, look));
    // Worked: the panel heading gets 400 - 2 * 16 - 32 = 336 points. Text wider than that wraps at
    // a fixed 336, while shorter text keeps its natural width under a fixed policy so it stays
    // centred.
    if (QFontMetrics(font).horizontalAdvance(label->text()) > room) {
        label->setWordWrap(true);
        label->setAlignment(align);
        label->setFixedWidth(room);
    } else {
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    return label;
}

// No width is set here: OnboardingStack::add fixes it to 400, and inside the panel the column's
// layout gives it its width.
QLabel* wrapping(const std::string& value, double size, appkit::Appearance look, Qt::Alignment align) {
    auto* label = new QLabel(text(value));
    label->setWordWrap(true);
    label->setFont(appkit::systemFont(size));
    label->setStyleSheet(colourStyle(appkit::SystemColor::secondaryLabel, look));
    label->setAlignment(align);
    return label;
}

QLabel* imageView(const appkit::Image& image, const QColor& tint) {
    auto* view = new QLabel;
    // Only template images are recoloured with `tint`; any other image is shown as it is.
    QImage pixels = image.isTemplate ? appkit::tinted(image.pixels, tint) : image.pixels;
    view->setPixmap(QPixmap::fromImage(pixels));
    // Decorative: an empty accessible name.
    view->setAccessibleName({});
    return view;
}

// The permission explained in a rounded, lightly filled box, 400 points wide.
class Panel : public QWidget {
public:
    explicit Panel(QWidget* content) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(panelInsetX, 14, panelInsetX, 14);
        layout->addWidget(content);
        setFixedWidth(wrapWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = appkit::effectiveAppearance(this) == appkit::Appearance::darkAqua;
        QColor fill = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        // The same fill as the illustration's: white at 0.1 in dark, black at 0.05 otherwise.
        fill.setAlphaF(dark ? 0.1 : 0.05);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, fill);
    }
};

// A page: views centred one below the other, 8 points apart unless `add` is given another gap.
class OnboardingStack : public QWidget {
public:
    OnboardingStack() {
        stack_ = new QVBoxLayout(this);
        stack_->setContentsMargins(0, 0, 0, 0);
        stack_->setSpacing(0);
        // The stack takes its content's size, which the controller reads as the window's content
        // size.
        stack_->setSizeConstraint(QLayout::SetFixedSize);
    }
    void add(QWidget* view, int gapAfter = 8) {
        // Any wrapping label, including a oneLine label that had to wrap, is fixed at 400 here.
        if (auto* label = dynamic_cast<QLabel*>(view); label && label->wordWrap()) {
            label->setFixedWidth(wrapWidth);
        }
        stack_->addWidget(view, 0, Qt::AlignHCenter);
        // The gap follows every view, the last one too, which is why the done button passes 0.
        stack_->addSpacing(gapAfter);
    }
    // The row is wrapped in a widget so it can be centred. No gap follows it, as it is added last.
    void addRow(QLayout* row) {
        auto* holder = new QWidget;
        holder->setLayout(row);
        stack_->addWidget(holder, 0, Qt::AlignHCenter);
    }

private:
    QVBoxLayout* stack_;
};

QPushButton* returnButton(const std::string& title, std::function<void()> action) {
    auto* button = makeButton(text(title), std::move(action));
    // setStep finds the button by this object name to give it focus. Default and autoDefault let
    // Return press it.
    button->setObjectName("firstResponder");
    button->setDefault(true);
    button->setAutoDefault(true);
    return button;
}

} // namespace

std::string OnboardingWindowController::instruction(const std::optional<core::Modifier>& dragModifier) {
    if (!dragModifier) {
        return L10n::t("app.onboarding.how");
    }
    // Each of the four modifiers maps to its key symbol plus its name, which is filled into the
    // instruction text.
    static const std::map<core::Modifier, std::string> names{{core::Modifier::control, "⌃ Control"},
                                                             {core::Modifier::option, "⌥ Option"},
                                                             {core::Modifier::command, "⌘ Command"},
                                                             {core::Modifier::shift, "⇧ Shift"}};
    return L10n::t("app.onboarding.howModifier", names.at(*dragModifier));
}

QWidget* OnboardingWindowController::permissionPage() {
    // Read once, at build time: every colour on the page is resolved against it.
    const auto look = window->effectiveAppearance();
    auto* page = new OnboardingStack;
    page->add(imageView(StatusIcon::appIcon(), {}), 4);
    page->add(oneLine(L10n::t("app.onboarding.title"),
                      appkit::systemFont(titleSize, appkit::SymbolWeight::semibold), look, wrapWidth));
    page->add(wrapping(L10n::t("app.onboarding.what"), regularSize, look, Qt::AlignHCenter), 20);

    auto* explained = new QWidget;
    auto* row = new QHBoxLayout(explained);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Without the symbol the row holds only the words, and the heading's room still leaves space
    // for it.
    if (auto hand = appkit::symbolImage("hand.raised.fill", 20)) {
        row->addWidget(imageView(*hand, appkit::systemColor(appkit::SystemColor::accent).resolved(look)), 0,
                       Qt::AlignTop);
    }
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    words->addWidget(oneLine(
        L10n::t("app.onboarding.permission"), appkit::systemFont(regularSize, appkit::SymbolWeight::bold),
        look, wrapWidth - 2 * panelInsetX - symbolRoom, appkit::SystemColor::label, Qt::AlignLeft));
    words->addWidget(wrapping(L10n::t("app.onboarding.why"), smallSize, look, Qt::AlignLeft));
    // Stretch 1 lets the words take the width the symbol leaves.
    row->addLayout(words, 1);
    page->add(new Panel(explained), 20);

    page->add(returnButton(L10n::t("app.onboarding.open"), [this] { openSettings(); }));
    auto* waiting = new QHBoxLayout;
    waiting->setSpacing(6);
    auto* spinner = new appkit::ProgressIndicator;
    // The spinner animates until the page is replaced, which happens once trust is noticed.
    spinner->startAnimation();
    waiting->addWidget(spinner, 0, Qt::AlignVCenter);
    // Worked: 400 - 24 = 376 points before the note wraps.
    auto* note = oneLine(L10n::t("app.onboarding.waiting"), appkit::systemFont(smallSize), look,
                         wrapWidth - spinnerRoom, appkit::SystemColor::secondaryLabel);
    waiting->addWidget(note);
    page->addRow(waiting);
    return page;
}

QWidget* OnboardingWindowController::readyPage() {
    const auto look = window->effectiveAppearance();
    auto* page = new OnboardingStack;
    page->add(new DragIllustration, 24);
    page->add(oneLine(L10n::t("app.onboarding.ready"),
                      appkit::systemFont(titleSize, appkit::SymbolWeight::semibold), look, wrapWidth));
    // The modifier is read from the settings each time the page is built, so a changed setting
    // shows on the next rebuild.
    page->add(wrapping(instruction(store.settings().dragModifier), regularSize, look, Qt::AlignHCenter), 24);
    page->add(returnButton(L10n::t("app.onboarding.done"), [this] { finish(); }), 0);
    return page;
}

} // namespace corvane::ui
