#pragma once

#include <optional>
#include <string>
#include <string_view>

// The application's own login item: whether the system starts it when the user logs in.
namespace platform::system {

enum class LoginItemStatus {
    notRegistered,
    enabled,
    requiresApproval, // registered, but the user must still allow it in the system's settings
    notFound,         // the system cannot find the application to register
};
std::string_view toString(LoginItemStatus status);

LoginItemStatus loginItemStatus();
// Each answers the error's description, or none when the login item now has that state.
std::optional<std::string> registerLoginItem();
std::optional<std::string> unregisterLoginItem();

} // namespace platform::system
