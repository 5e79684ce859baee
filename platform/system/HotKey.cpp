// The free functions of platform/system/HotKey.h, forwarded to the installed system family.
#include "platform/system/HotKey.h"

#include "platform/Backend.h"

namespace platform::system {

void installHotKeyHandler(HotKeyHandler handler) {
    systemBackend().sysInstallHotKeyHandler(std::move(handler));
}

HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers, const HotKeyID& id) {
    return systemBackend().sysRegisterHotKey(keyCode, modifiers, id);
}

void unregisterHotKey(std::uint64_t reference) {
    systemBackend().sysUnregisterHotKey(reference);
}

} // namespace platform::system
