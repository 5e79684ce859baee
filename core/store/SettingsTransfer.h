#pragma once

#include "core/common/CorvaneError.h"
#include "core/store/Settings.h"

namespace corvane::core {

// Thrown when a file to import is not a settings document (too large, not JSON, not an object, too many
// rules, or no key that import takes).
struct SettingsTransferError : CorvaneError {
    enum class Case { notSettings };
    Case value;

    explicit SettingsTransferError(Case c) : CorvaneError("the file is not a settings document"), value(c) {}
    static SettingsTransferError notSettings() { return SettingsTransferError(Case::notSettings); }

    friend bool operator==(const SettingsTransferError& a, const SettingsTransferError& b) {
        return a.value == b.value;
    }
};

// Export and import themselves are Settings::exportData and Settings::imported (Settings.h).

} // namespace corvane::core
