#include "core/store/Paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace corvane::core::paths {

std::filesystem::path home() {
    if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
        return h;
    }
    // No HOME: fall back to the account's home folder rather than the working directory.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/tmp";
}

std::filesystem::path dataFolder() { return home() / "Library" / "Application Support" / "Corvane"; }

std::filesystem::path logFolder() { return home() / "Library" / "Logs" / "Corvane"; }

} // namespace corvane::core::paths
