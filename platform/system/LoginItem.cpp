/*
 * Turns login item states into text, forwards the status query and the register and unregister
 * calls to the installed system backend, and combines them in LoginItem::set for the settings
 * switch.
 */
#include "platform/system/LoginItem.h"

#include "platform/Backend.h"
#include "platform/system/Bundle.h"
#include "platform/system/SystemLog.h"

namespace platform::system {

std::string_view toString(LoginItemStatus status) {
    switch (status) {
    case LoginItemStatus::notRegistered:
        return "notRegistered";
    case LoginItemStatus::enabled:
        return "enabled";
    case LoginItemStatus::requiresApproval:
        return "requiresApproval";
    case LoginItemStatus::notFound:
        return "notFound";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer; it
    // reads as notRegistered.
    return "notRegistered";
}

} // namespace platform::system

namespace platform::system {

LoginItemStatus loginItemStatus() {
    return systemBackend().sysLoginItemStatus();
}

std::optional<std::string> registerLoginItem() {
    return systemBackend().sysRegisterLoginItem();
}

std::optional<std::string> unregisterLoginItem() {
    return systemBackend().sysUnregisterLoginItem();
}

} // namespace platform::system

namespace platform::system::LoginItem {

bool set(bool on) {
    if (!bundle::mainBundle().isApplication) {
        return false;
    }
    const auto error = on ? registerLoginItem() : unregisterLoginItem();
    // The status is asked only after a register attempt. A pending approval counts as on even when
    // the register call reported an error.
    const bool awaitsApproval = on && loginItemStatus() == LoginItemStatus::requiresApproval;
    if (!error || awaitsApproval) {
        return true;
    }
    // The error is always set here, because the test above returns whenever it is absent.
    log(std::string("Corvane: 로그인 항목 ") + (on ? "등록" : "해제") + " 실패 " + *error);
    return false;
}

} // namespace platform::system::LoginItem
