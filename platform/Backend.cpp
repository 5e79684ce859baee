#include "platform/Backend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {
std::mutex installLock;
std::shared_ptr<Backend> installed;
std::atomic<Backend*> current{nullptr};
} // namespace

void install(std::shared_ptr<Backend> backend) {
    std::lock_guard guard(installLock);
    current.store(backend.get());
    installed = std::move(backend);
}

Backend& backend() {
    Backend* b = current.load();
    if (!b) {
        std::fputs("Corvane: no platform backend installed\n", stderr);
        std::abort();
    }
    return *b;
}

std::shared_ptr<Backend> backendPtr() {
    std::lock_guard guard(installLock);
    return installed;
}

} // namespace platform
