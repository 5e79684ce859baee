// The free functions of platform/system/Process.h, forwarded to the installed system family.
#include "platform/system/Process.h"

#include "platform/Backend.h"

namespace platform::system {

LaunchResult launchProcess(const LaunchSpec& spec, TerminationHandler onExit) {
    return systemBackend().sysLaunchProcess(spec, std::move(onExit));
}

std::vector<int> processIDs(std::string_view name) {
    return systemBackend().sysProcessIDs(name);
}

} // namespace platform::system
