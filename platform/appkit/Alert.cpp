/*
 * Builds alerts from Qt widgets inside a platform Window and runs them. layout turns the alert's
 * fields into an AlertView and puts it in a floating window without a visible title; that window
 * is created once and reused on later layouts. show, runModal and beginSheetModal bring that
 * window to the front and add the alert to a process-wide list of shown alerts. press runs a
 * button's action. For modal and sheet alerts, end then records the response, hides the window,
 * drops the alert from the list and stops the session. During runModal a process-wide responder
 * sees the alert first.
 */
#include "platform/appkit/Alert.h"

#include "platform/appkit/Appearance.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/ModalSession.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/SystemColor.h"
#include "platform/dispatch/Dispatch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::appkit {

namespace {

// The view is at least alertWidth wide and alertMinimumHeight tall, and grows wider when the
// buttons need the room.
constexpr int alertWidth = 420;
constexpr int alertMinimumHeight = 100;
constexpr int iconSize = 64;
constexpr double messageSize = 13;
constexpr double informativeSize = 11;

// The modal responder lives in a function-local static, so it exists before first use. It stays
// empty until setModalResponder sets it.
std::function<void(Alert&)>& responder() {
    static std::function<void(Alert&)> r;
    return r;
}

// The list holds raw pointers, so every Alert takes itself out in end, in press or in its
// destructor.
std::vector<Alert*>& shown() {
    static std::vector<Alert*> alerts;
    return alerts;
}

} // namespace

// The alert's content: icon, texts, accessory and a row of buttons; Return and Escape reach it from any
// child that ignores them.
class AlertView : public QWidget {
public:
    AlertView(Alert& alert, QWidget* accessory) : alert_(alert) {
        auto* outer = new QHBoxLayout(this);
        outer->setContentsMargins(20, 20, 20, 16);
        outer->setSpacing(16);
        auto* icon = new QLabel;
        // With no icon set, the application's own icon is used at iconSize.
        const Image image = alert.icon.value_or(applicationIconOfThisBundle(iconSize));
        icon->setPixmap(QPixmap::fromImage(image.pixels));
        icon->setAlignment(Qt::AlignTop);
        outer->addWidget(icon, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(8);
        auto* message = new QLabel(QString::fromStdString(alert.messageText));
        message->setFont(systemFont(messageSize, SymbolWeight::bold));
        message->setWordWrap(true);
        column->addWidget(message);
        if (!alert.informativeText.empty()) {
            auto* info = new QLabel(QString::fromStdString(alert.informativeText));
            info->setFont(systemFont(informativeSize));
            info->setWordWrap(true);
            column->addWidget(info);
        }
        if (accessory) {
            column->addWidget(accessory);
            accessory->show();
        }
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // The first button sits at the right end, the others to its left.
        for (std::size_t i = alert.buttons().size(); i-- > 0;) {
            auto* button = new QPushButton(QString::fromStdString(alert.buttons()[i].title));
            // With auto-default off, moving focus between buttons does not change which button
            // Return presses.
            button->setAutoDefault(false);
            // The button Return presses is drawn as the default one.
            button->setDefault(alert.buttons()[i].keyEquivalent == returnKeyEquivalent);
            // A click goes through Alert::press, so it behaves exactly like a keyboard press or a
            // test press of the same index.
            QObject::connect(button, &QPushButton::clicked, [this, i] { alert_.press(i); });
            buttons_.insert(buttons_.begin(), button);
            row->addWidget(button);
        }
        column->addLayout(row);
        outer->addLayout(column, 1);
        accessory_ = accessory;
        applyAppearance();
    }

    // The width the buttons need at least, and the height the wrapped texts take at that width: a long
    // informative text makes the alert taller, never clipped.
    QSize fittingSize() {
        // The width is fixed before heightForWidth is asked, so wrapped labels report the height
        // they need at exactly that width.
        const int width = std::max(alertWidth, layout()->minimumSize().width());
        setFixedWidth(width);
        return {width,
                std::max({alertMinimumHeight, heightForWidth(width), layout()->minimumSize().height()})};
    }

    // The texts and buttons in the colours of the appearance the alert draws in.
    void applyAppearance() {
        const Appearance look = effectiveAppearance(this);
        const auto colour = [look](SystemColor c) { return systemColor(c).resolved(look); };
        QPalette palette = this->palette();
        const QColor text = colour(SystemColor::label);
        palette.setColor(QPalette::Window, colour(SystemColor::windowBackground));
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::ButtonText, text);
        palette.setColor(QPalette::Base, colour(SystemColor::controlBackground));
        palette.setColor(QPalette::Button,
                         look == Appearance::darkAqua ? QColor(0x5a, 0x5a, 0x5e) : Qt::white);
        palette.setColor(QPalette::Highlight, colour(SystemColor::accent));
        palette.setColor(QPalette::PlaceholderText, colour(SystemColor::tertiaryLabel));
        setPalette(palette);
    }

    QWidget* accessory() const { return accessory_; }
    QPushButton* button(std::size_t index) const {
        return index < buttons_.size() ? buttons_[index] : nullptr;
    }

protected:
    bool event(QEvent* event) override {
        // Appearance changes arrive as a custom event type. The palette is rebuilt, then the event
        // is handled as usual.
        if (event->type() == appearanceChangeEventType()) {
            applyAppearance();
        }
        return QWidget::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        std::optional<std::size_t> index;
        // Return and keypad Enter both map to the Return key equivalent. When no button has the
        // key, the event falls through to QWidget's handler.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            index = alert_.buttonForKey(returnKeyEquivalent);
        } else if (event->key() == Qt::Key_Escape) {
            index = alert_.buttonForKey(escapeKeyEquivalent);
        }
        if (index) {
            alert_.press(*index);
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    Alert& alert_;
    QPointer<QWidget> accessory_;
    std::vector<QPushButton*> buttons_;
};

Alert::Alert() = default;

// The alert leaves the shown list and stops any modal session before its window goes. The
// accessory is then detached, so it survives when view_ is destroyed with the alert.
Alert::~Alert() {
    std::erase(shown(), this);
    if (stopModal_) {
        stopModal_();
    }
    window_.reset();
    if (view_ && view_->accessory()) {
        view_->accessory()->hide();
        view_->accessory()->setParent(nullptr);
    }
}

AlertButton& Alert::addButton(std::string title) {
    // The first button gets Return whatever its title. Only a later button titled exactly "Cancel"
    // gets Escape; a first button named "Cancel" gets Return.
    AlertButton button{std::move(title), {}, {}};
    if (buttons_.empty()) {
        button.keyEquivalent = returnKeyEquivalent;
    } else if (button.title == "Cancel") {
        button.keyEquivalent = escapeKeyEquivalent;
    }
    buttons_.push_back(std::move(button));
    return buttons_.back();
}

void Alert::layout() {
    dispatch::assertMain();
    // An alert without buttons gets a single OK, which takes Return as the first button.
    if (buttons_.empty()) {
        addButton("OK");
    }
    // The accessory is detached from the old view so it is not destroyed when view_ is replaced
    // below.
    if (view_ && view_->accessory()) {
        view_->accessory()->setParent(nullptr);
    }
    auto view = std::make_unique<AlertView>(*this, accessoryView);
    const QSize size = view->fittingSize();
    // Later layouts keep the existing window and only swap in the new content view and size.
    if (!window_) {
        // No title bar of its own: the message is the alert's heading, its title only for the window list.
        window_ = std::make_unique<Window>(Rect{0, 0, double(size.width()), double(size.height())},
                                           StyleMask::titled | StyleMask::fullSizeContentView);
        window_->setTitlebarAppearsTransparent(true);
        window_->setTitleHidden(true);
        window_->setLevel(cg::floatingWindowLevel);
    }
    window_->setTitle(messageText);
    window_->setContentView(view.get());
    view->applyAppearance();
    view_ = std::move(view);
    // describe reports AXSheet while a sheet is open and AXDialog otherwise. Each button is listed
    // with its title and key equivalent, plus its frame once it has been rendered.
    window_->describe = [this] {
        cf::Array buttons;
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            cf::Dictionary button{{"title", buttons_[i].title}, {"keyEquivalent", buttons_[i].keyEquivalent}};
            if (auto frame = buttonFrame(i)) {
                button["frame"] = *frame;
            }
            buttons.push_back(std::move(button));
        }
        return cf::Value(cf::Dictionary{{"role", isSheet() ? "AXSheet" : "AXDialog"},
                                        {"title", messageText},
                                        {"informativeText", informativeText},
                                        {"buttons", std::move(buttons)}});
    };
    window_->setContentSize({double(size.width()), double(size.height())});
}

Window& Alert::window() {
    // The window is built lazily, so show, runModal and beginSheetModal work without an explicit
    // layout call.
    if (!window_) {
        layout();
    }
    return *window_;
}

bool Alert::isShown() const {
    return window_ && window_->isVisible();
}

void Alert::show() {
    Window& w = window();
    if (initialFirstResponder_) {
        w.makeFirstResponder(initialFirstResponder_);
    }
    // An earlier response is cleared so that an alert shown again does not count as already
    // answered.
    response_.reset();
    w.makeKeyAndOrderFront();
    // Showing the alert again does not add it to the list twice.
    if (std::find(shown().begin(), shown().end(), this) == shown().end()) {
        shown().push_back(this);
    }
}

ModalResponse Alert::runModal() {
    dispatch::assertMain();
    window().center();
    activate();
    modal_ = true;
    show();
    // The responder runs first. The session ends once a response is recorded or the window is no
    // longer visible. The third callback presses the Escape button, or the last button when none
    // has Escape.
    runModalSession(
        [this] {
            if (responder()) {
                responder()(*this);
            }
        },
        [this] { return response_.has_value() || !isShown(); },
        [this] { press(buttonForKey(escapeKeyEquivalent).value_or(buttons_.size() - 1)); }, stopModal_);
    modal_ = false;
    // A session that ends with no recorded response reports the last button. For example, three
    // buttons give 1000 + 3 - 1 = 1002. At least one button exists, because layout adds OK.
    return response_.value_or(firstButtonReturn + ModalResponse(buttons_.size()) - 1);
}

void Alert::beginSheetModal(Window& parent, std::function<void(ModalResponse)> completion) {
    dispatch::assertMain();
    sheet_.begin(window(), parent, std::move(completion));
    show();
    // The sheet window is placed directly above its parent in the window order.
    window().orderWindow(cg::WindowOrder::above, parent.windowNumber());
}

bool Alert::press(std::size_t index) {
    dispatch::assertMain();
    // A press on an alert that is not shown is refused, so a second press after the alert has
    // ended does nothing.
    if (index >= buttons_.size() || !isShown()) {
        return false;
    }
    const ModalResponse response = firstButtonReturn + ModalResponse(index);
    // The action is copied before it runs, so it can still be called even if it changes buttons_.
    const auto action = buttons_[index].action;
    if (action) {
        action();
    }
    // Modal and sheet alerts always end with the pressed button's response. A non-modal alert
    // closes only when the button has no action; otherwise the action decides whether it stays
    // open.
    if (modal_ || sheet_.isOpen()) {
        end(response);
    } else if (!action) {
        window_->close();
        std::erase(shown(), this);
    }
    return true;
}

void Alert::end(ModalResponse response) {
    // The response is recorded first so that runModal's done check sees it. Then the window is
    // hidden, the session stopped and the sheet's completion given the response.
    response_ = response;
    if (window_) {
        window_->orderOut();
    }
    std::erase(shown(), this);
    if (stopModal_) {
        stopModal_();
    }
    sheet_.end(response);
}

std::optional<std::size_t> Alert::buttonForKey(const std::string& keyEquivalent) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].keyEquivalent == keyEquivalent) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<Rect> Alert::buttonFrame(std::size_t index) const {
    if (!view_ || !window_) {
        return std::nullopt;
    }
    auto* button = view_->button(index);
    if (!button) {
        return std::nullopt;
    }
    // The button's origin in its top-level window is offset by the window's server frame. For
    // example, a button at (300, 120) in a window whose frame starts at (500, 200) gives (800,
    // 320).
    const QPoint topLeft = button->mapTo(view_->window(), QPoint(0, 0));
    const Rect frame = window_->serverFrame();
    return Rect{frame.x() + topLeft.x(), frame.y() + topLeft.y(), double(button->width()),
                double(button->height())};
}

void setModalResponder(std::function<void(Alert&)> r) {
    responder() = std::move(r);
}

std::vector<Alert*> openAlerts() {
    return shown();
}

} // namespace platform::appkit
