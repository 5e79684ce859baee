#pragma once

#include "platform/appkit/Alert.h"

#include <QLineEdit>

#include <memory>
#include <optional>
#include <string>

namespace corvane::ui {

// Asks the user for one line of text in a modal alert, bringing this application forward for the
// question and giving the front back afterwards. Main thread only.
namespace NamePrompt {

struct Built {
    // Declared first so that it outlives the alert that shows it.
    std::unique_ptr<QLineEdit> field;
    std::unique_ptr<platform::appkit::Alert> alert;
};

// The alert and its field, not yet shown.
Built alert(const std::string& title, const std::optional<std::string>& message, const std::string& value);
// The text with white space trimmed at both ends (possibly empty) for OK; none otherwise.
std::optional<std::string> ask(const std::string& title, const std::optional<std::string>& message,
                               const std::string& value);

} // namespace NamePrompt
} // namespace corvane::ui
