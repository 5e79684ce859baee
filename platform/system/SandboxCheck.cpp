/*
 * Ignores the process and allows every non-null path.
 */
#include "platform/system/SandboxCheck.h"

namespace platform::system {

bool sandboxAllowsRead(std::int32_t /*pid*/, const char* path) {
    return path != nullptr;
}

} // namespace platform::system
