#pragma once

#include "platform/appkit/Image.h"
#include "platform/appkit/ModalSession.h"
#include "platform/appkit/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// Alerts and prompts: a message, an informative text, an optional accessory view (a text field, a form)
// and ordered buttons, each with an action. Shown as an ordinary window (non-modal), modally (runModal
// returns the chosen button) or as a sheet on a window (a completion gets the button). Return presses the
// button whose key equivalent is "\r" (the first by default), Escape the one with "\x1b" (a "Cancel" button
// by default).
//
// A modal alert never blocks a test: the modal responder (setModalResponder) answers it as it opens; on
// virtual time an alert nobody answered ends with its Escape button (else its last one). Tests and the
// desk's control find open alerts with openAlerts() and press their buttons as a user would.
// Main thread only.
namespace platform::appkit {

inline constexpr ModalResponse firstButtonReturn = 1000;
inline constexpr ModalResponse secondButtonReturn = 1001;
inline constexpr ModalResponse thirdButtonReturn = 1002;

enum class AlertStyle { warning, informational, critical };

inline constexpr const char* returnKeyEquivalent = "\r";
inline constexpr const char* escapeKeyEquivalent = "\x1b";

struct AlertButton {
    std::string title;
    std::string keyEquivalent;
    // Runs when the button is pressed. Without one, a modal alert or a sheet ends with the button's
    // response and a non-modal alert closes.
    std::function<void()> action;
};

class AlertView;

class Alert {
public:
    Alert();
    ~Alert();
    Alert(const Alert&) = delete;
    Alert& operator=(const Alert&) = delete;

    std::string messageText;
    std::string informativeText;
    AlertStyle alertStyle = AlertStyle::warning;
    std::optional<Image> icon; // the application's icon when none
    // Shown between the texts and the buttons; not owned (handed back when the alert goes).
    QWidget* accessoryView = nullptr;

    // Adds a button at the end: the first one gets Return, one titled "Cancel" gets Escape.
    AlertButton& addButton(std::string title);
    std::vector<AlertButton>& buttons() { return buttons_; }

    // Builds the alert's window from the fields (again after they changed).
    void layout();
    Window& window();
    // The view that gets the keys first when the alert shows.
    void setInitialFirstResponder(QWidget* view) { initialFirstResponder_ = view; }

    // Shows the alert as an ordinary window, key and in front, and returns at once (non-modal).
    void show();
    ModalResponse runModal();
    void beginSheetModal(Window& parent, std::function<void(ModalResponse)> completion);
    bool isShown() const;
    bool isSheet() const { return sheet_.isOpen(); }

    // As the user: presses the button at `index` (runs its action, ends a modal alert or sheet). False for
    // an index that is not a button or an alert that is not shown.
    bool press(std::size_t index);
    // The index of the button with that key equivalent, if any.
    std::optional<std::size_t> buttonForKey(const std::string& keyEquivalent) const;
    // The rendered button's rectangle in window-server coordinates (where a user would click).
    std::optional<Rect> buttonFrame(std::size_t index) const;

private:
    void end(ModalResponse response);

    std::vector<AlertButton> buttons_;
    std::unique_ptr<AlertView> view_;
    std::unique_ptr<Window> window_;
    QWidget* initialFirstResponder_ = nullptr;
    bool modal_ = false;
    std::optional<ModalResponse> response_;
    std::function<void()> stopModal_;
    Sheet sheet_;
};

// Answers modal alerts as they open (tests): it may press a button; nullptr removes it.
void setModalResponder(std::function<void(Alert&)> responder);
// The alerts shown now, the one shown last at the end.
std::vector<Alert*> openAlerts();

} // namespace platform::appkit
