/*
 * Builds and runs a modal alert that asks for a name. The field is filled with value, is focused
 * first, and carries the title as its accessibility label. Return presses OK and Escape presses
 * Cancel. ask remembers another frontmost app, activates this one, runs the alert, reactivates the
 * other app afterwards, and returns the trimmed text only for OK.
 */
#include "CorvaneUI/strip/NamePrompt.h"

#include "CorvaneUI/form/Form.h"
#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

namespace corvane::ui::NamePrompt {

using namespace platform;

namespace {
constexpr int fieldWidth = 280;
constexpr int fieldHeight = 22;
} // namespace

Built alert(const std::string& title, const std::optional<std::string>& message, const std::string& value) {
    dispatch::assertMain();
    Built built;
    built.alert = std::make_unique<appkit::Alert>();
    built.alert->messageText = title;
    if (message) {
        built.alert->informativeText = *message;
    }
    // The field is owned by Built, while the alert only points to it as its accessory view, so it
    // lives as long as the returned Built.
    built.field = std::make_unique<QLineEdit>(QString::fromStdString(value));
    built.field->setFixedSize(fieldWidth, fieldHeight);
    appkit::AccessibilityElement element;
    element.role = "AXTextField";
    element.label = title;
    appkit::setAccessibility(built.field.get(), element);
    built.alert->accessoryView = built.field.get();
    built.alert->addButton(core::L10n::t("app.ok")).keyEquivalent = appkit::returnKeyEquivalent;
    built.alert->addButton(core::L10n::t("app.cancel")).keyEquivalent = appkit::escapeKeyEquivalent;
    built.alert->setInitialFirstResponder(built.field.get());
    return built;
}

std::optional<std::string> ask(const std::string& title, const std::optional<std::string>& message,
                               const std::string& value) {
    dispatch::assertMain();
    auto built = alert(title, message, value);
    const auto previous = frontmostOtherApp();
    appkit::activate();
    const auto response = built.alert->runModal();
    if (previous) {
        // The previous app is reactivated whichever button ended the alert.
        workspace::activate(previous->pid);
    }
    // The first button added is OK, so any other response, including Cancel, gives nullopt.
    if (response != appkit::firstButtonReturn) {
        return std::nullopt;
    }
    // Whitespace is trimmed from both ends of the typed text.
    return built.field->text().trimmed().toStdString();
}

} // namespace corvane::ui::NamePrompt
