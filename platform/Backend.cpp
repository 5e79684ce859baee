/*
 * Keeps the process-wide set of platform backends and hands them out. install swaps a new set in
 * under a lock and publishes a raw pointer to each family in an atomic, so the accessors read them
 * without locking. The shared pointers in `current` keep those objects alive until the next
 * install. installed() copies the set under the lock and adds the scheduler kept elsewhere.
 */
#include "platform/Backend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

std::mutex installLock;
Backend current; // the scheduler is kept by platform/Scheduler.cpp, not here

// The families for the common call, which must stay cheap; held alive by `current`.
template <class Family> struct Fast {
    // Stored with release after `current` holds the object and loaded with acquire, so a reader
    // sees a fully built family.
    std::atomic<Family*> pointer{nullptr};
    const char* name;
};
Fast<AccessibilityBackend> fastAccessibility{.name = "accessibility"};
Fast<WindowServerBackend> fastWindowServer{.name = "window server"};
Fast<InputBackend> fastInput{.name = "input"};
Fast<WorkspaceBackend> fastWorkspace{.name = "workspace"};
Fast<SystemBackend> fastSystem{.name = "system"};
Fast<WindowContentsBackend> fastWindowContents{.name = "window contents"};

// Calling an accessor before any install, or after installing a set without that family, aborts
// with the family's name.
template <class Family> Family& require(const Fast<Family>& fast) {
    Family* family = fast.pointer.load(std::memory_order_acquire);
    if (!family) {
        std::fprintf(stderr, "Corvane: no platform backend installed for %s\n", fast.name);
        std::abort();
    }
    return *family;
}

} // namespace

void install(Backend families) {
    installScheduler(std::move(families.scheduling));
    {
        std::lock_guard guard(installLock);
        // After the swap, `families` holds the previous set; those objects live on until the
        // function returns, when the pointers below already name the new ones.
        std::swap(current, families);
        fastAccessibility.pointer.store(current.accessibility.get(), std::memory_order_release);
        fastWindowServer.pointer.store(current.windowServer.get(), std::memory_order_release);
        fastInput.pointer.store(current.input.get(), std::memory_order_release);
        fastWorkspace.pointer.store(current.workspace.get(), std::memory_order_release);
        fastSystem.pointer.store(current.system.get(), std::memory_order_release);
        fastWindowContents.pointer.store(current.windowContents.get(), std::memory_order_release);
    }
    // The previous families are released outside the lock: a destructor may call back in.
}

Backend installed() {
    Backend families;
    {
        std::lock_guard guard(installLock);
        families = current;
    }
    families.scheduling = schedulerPtr();
    return families;
}

AccessibilityBackend& accessibilityBackend() {
    return require(fastAccessibility);
}
WindowServerBackend& windowServerBackend() {
    return require(fastWindowServer);
}
InputBackend& inputBackend() {
    return require(fastInput);
}
WorkspaceBackend& workspaceBackend() {
    return require(fastWorkspace);
}
SystemBackend& systemBackend() {
    return require(fastSystem);
}
// Unlike the other families, this one may be absent: it yields null instead of aborting.
WindowContentsBackend* windowContentsBackend() {
    return fastWindowContents.pointer.load(std::memory_order_acquire);
}

} // namespace platform
