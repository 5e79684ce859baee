#pragma once

#include <string>

namespace corvane::ui {

// The vendor's addresses and the system's accessibility settings. The web origin and the support address
// are values of the build.
struct AppLinks {
    static const std::string& help();
    static const std::string& report();
    static const std::string& accessibilitySettings();
    static const std::string& supportEmail();
    // A new address on every call.
    static std::string download(const std::string& version, const std::string& build);
};

} // namespace corvane::ui
