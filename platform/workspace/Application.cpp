// The free functions of platform/workspace/Application.h, forwarded to the installed workspace family.
#include "platform/workspace/Application.h"

#include "platform/Backend.h"

namespace platform::workspace {

void setActivationPolicy(ActivationPolicy policy) {
    workspaceBackend().wsSetActivationPolicy(policy);
}

void setApplicationDelegate(ApplicationDelegate delegate) {
    workspaceBackend().wsSetApplicationDelegate(std::move(delegate));
}

} // namespace platform::workspace
