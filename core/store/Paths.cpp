#include "core/store/Paths.h"

#include "platform/system/System.h"

#include <cstdlib>

namespace corvane::core::paths {

std::filesystem::path home() {
    if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
        return h;
    }
    // No HOME: fall back to the account's home folder rather than the working directory.
    return platform::system::accountHome().value_or("/tmp");
}

std::filesystem::path dataFolder() {
    return home() / "Library" / "Application Support" / "Corvane";
}

std::filesystem::path logFolder() {
    return home() / "Library" / "Logs" / "Corvane";
}

} // namespace corvane::core::paths
