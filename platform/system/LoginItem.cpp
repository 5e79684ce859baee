#include "platform/system/LoginItem.h"

#include "platform/Backend.h"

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
