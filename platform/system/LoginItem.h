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

// The settings window's switch: registers (on) or unregisters (off) the login item and answers whether it
// now has that state. A program outside an application bundle has none and answers false without a word;
// a failure writes "Corvane: 로그인 항목 등록 실패 …" (or "해제") to the system log and answers false.
// Registered but waiting for the user's approval in the system's list counts as on: the item starts once
// approved, so the setting stays on.
namespace LoginItem {
bool set(bool on);
}

} // namespace platform::system
