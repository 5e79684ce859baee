/*
 * Holds an application's enhanced user interface off during frame writes, using one process-wide
 * map of a count and a token per pid. quietly switches the attribute off on a burst's first write,
 * runs the write, then schedules quietRelease after quietReleaseDelay. The release switches the
 * attribute back on only when no write is running and none entered since its token was taken.
 * unquietAll drops every entry at once.
 */
#include "ax/QuietApps.h"

#include "ax/AXWindow.h"
#include "platform/dispatch/Dispatch.h"

#include <map>
#include <mutex>
#include <vector>

namespace corvane::ax {

namespace pax = platform::ax;

namespace {

constexpr std::string_view enhancedUserInterface = "AXEnhancedUserInterface";

// The registry belongs to the process: every thread that writes frames shares it, and the lock is held
// only around map access, never across an accessibility call.
struct Registry {
    std::mutex lock;
    std::map<std::int32_t, QuietEntry> apps;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

bool isHeld(std::int32_t pid) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    return r.apps.count(pid) > 0;
}

} // namespace

pax::Error quietly(std::int32_t pid, const std::function<pax::Error()>& write) {
    auto& r = registry();
    const auto app = pax::application(pid);
    // A held application skips the read, because the attribute now reads off while this process
    // still owes the switch back on.
    if (!isHeld(pid)) {
        const auto enhanced = pax::copyAttribute(app, enhancedUserInterface);
        if (!AXWindow::reached(enhanced.error)) {
            return enhanced.error;
        }
        // An application that gives no readable attribute, or has it off, is written to directly,
        // with no entry and no release.
        if (!enhanced.ok() || enhanced.value.asBool() != true) {
            return write();
        }
    }
    bool isNew = false;
    {
        std::lock_guard guard(r.lock);
        // A new entry starts as count 1, token 1; an overlapping write raises both, say to 2 and
        // 2, so a release holding token 1 then does nothing.
        auto [it, inserted] = r.apps.try_emplace(pid, QuietEntry{1, 1});
        if (!inserted) {
            ++it->second.count;
            ++it->second.token;
        }
        isNew = inserted;
    }
    if (isNew) {
        pax::setAttribute(app, enhancedUserInterface, false);
    }
    const pax::Error result = write();
    int token = 0;
    {
        std::lock_guard guard(r.lock);
        if (auto it = r.apps.find(pid); it != r.apps.end()) {
            --it->second.count;
            token = it->second.token;
        }
    }
    platform::dispatch::asyncAfter(platform::dispatch::globalQueue(platform::dispatch::QoS::utility),
                                   quietReleaseDelay, [pid, token] { quietRelease(pid, token); });
    return result;
}

void quietRelease(std::int32_t pid, int token) {
    auto& r = registry();
    {
        std::lock_guard guard(r.lock);
        const auto it = r.apps.find(pid);
        // A token mismatch means a later write entered; its own release, scheduled with the newer
        // token, does the switch instead.
        if (it == r.apps.end() || it->second.count != 0 || it->second.token != token) {
            return;
        }
        r.apps.erase(it);
    }
    pax::setAttribute(pax::application(pid), enhancedUserInterface, true);
}

void unquietAll() {
    auto& r = registry();
    std::vector<std::int32_t> pids;
    {
        std::lock_guard guard(r.lock);
        for (const auto& [pid, entry] : r.apps) {
            pids.push_back(pid);
        }
        r.apps.clear();
    }
    for (const auto pid : pids) {
        pax::setAttribute(pax::application(pid), enhancedUserInterface, true);
    }
}

std::optional<QuietEntry> quietEntry(std::int32_t pid) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    const auto it = r.apps.find(pid);
    return it != r.apps.end() ? std::optional<QuietEntry>(it->second) : std::nullopt;
}

} // namespace corvane::ax
