// The control commands that install applications and launch them as the workspace would: by bundle
// identifier, and to open a document.
#include "desk/DeskServiceParts.h"
#include "desk/Scene.h"

#include <algorithm>
#include <chrono>

namespace corvane::desk {

namespace sim = platform::sim;

namespace {

// Bounds on what a client may send: bundleIDAt, the name check in installApp and checkedPath each
// throw WireError past them, so a request is refused before it reaches the desktop.
constexpr std::size_t maxBundleIDBytes = 255;
constexpr std::size_t maxNameBytes = 255;
constexpr std::size_t maxPathBytes = 1024;
// An application that takes longer than this to open its windows is as good as one that never does.
constexpr std::int64_t maxLaunchDelayMilliseconds = 60'000;
constexpr std::size_t maxLaunchWindows = 64;

// Only ASCII letters, digits, dots and hyphens pass, so an identifier with a space, slash or
// non-ASCII byte fails bundleIDAt.
bool bundleIDCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

std::string bundleIDAt(const Json& r) {
    std::string id = stringAt(r, "bundleID");
    // An empty identifier or one of 256 bytes throws.
    if (id.empty() || id.size() > maxBundleIDBytes || !std::all_of(id.begin(), id.end(), bundleIDCharacter)) {
        throw WireError("a bundle identifier is 1 to 255 letters, digits, dots and hyphens");
    }
    return id;
}

// `path` when it is absolute and not too long; else WireError naming `what`.
std::string checkedPath(std::string path, const std::string& what) {
    // The NUL test matters because a std::string can hold an embedded NUL that a C path would stop
    // at, so "/a\0b" would really name "/a".
    if (path.empty() || path.front() != '/' || path.size() > maxPathBytes ||
        path.find('\0') != std::string::npos) {
        throw WireError(what + " is an absolute path of at most " + std::to_string(maxPathBytes) + " bytes");
    }
    return path;
}

// Linear search of the installed applications, returning a copy of the first whose bundle
// identifier matches, or nullopt.
std::optional<sim::AppSpec> installedApp(const sim::Desktop& d, const std::string& bundleID) {
    for (auto& app : d.installedApps()) {
        if (app.bundleID == bundleID) {
            return app;
        }
    }
    return std::nullopt;
}

// The pid of the application that a launch answered; WireError with the workspace's reason when it failed.
Json launchedPid(const ws::LaunchResult& result) {
    // A failed launch becomes a WireError with the workspace's own reason, or a general text when
    // it gave none.
    if (!result.application) {
        throw WireError(result.error.value_or("the application could not be launched"));
    }
    return Json{{"pid", result.application->pid}};
}

} // namespace

void DeskService::addControlLaunchHandlers() {
    auto& d = desk_;
    auto& h = handlers_;
    h["installApp"] = [this, d](Peer&, const Json& r) {
        sim::AppSpec spec;
        const std::string bundleID = bundleIDAt(r);
        spec.bundleID = bundleID;
        // The name defaults to the bundle identifier, so with neither name nor bundlePath given,
        // "com.x.y" installs at /Applications/com.x.y.app.
        spec.name = corvane::json::optional<std::string>(r, "name").value_or(bundleID);
        // A slash is refused because the name becomes the last component of the default bundle
        // path.
        if (spec.name.empty() || spec.name.size() > maxNameBytes ||
            spec.name.find('/') != std::string::npos || spec.name.find('\0') != std::string::npos) {
            throw WireError("an application's name is 1 to " + std::to_string(maxNameBytes) +
                            " bytes, without a slash");
        }
        spec.bundlePath = checkedPath(corvane::json::optional<std::string>(r, "bundlePath")
                                          .value_or("/Applications/" + spec.name + ".app"),
                                      "an application's path");
        if (auto policy = corvane::json::optional<std::string>(r, "policy")) {
            spec.policy = policyFromString(*policy);
        }
        const auto delay =
            std::chrono::milliseconds(boundedAt(r, "delayMs", 0, 0, maxLaunchDelayMilliseconds));
        // installLock_ makes the check of the installed list and the later add or window change
        // one step, so two installs cannot both pass the limit or the path check.
        std::lock_guard held(installLock_);
        const auto installed = d->installedApps();
        bool again = false;
        // Installing a bundle identifier again is allowed, but another application's bundle path
        // is not.
        for (const auto& app : installed) {
            if (app.bundleID == bundleID) {
                again = true;
            } else if (app.bundlePath == spec.bundlePath) {
                throw WireError("the path " + *spec.bundlePath + " is taken by " +
                                app.bundleID.value_or("?"));
            }
        }
        // Only a new identifier counts against maxApplications; a reinstall replaces its entry.
        if (!again && installed.size() >= maxApplications) {
            throw WireError("the desk has " + std::to_string(maxApplications) +
                            " installed applications already");
        }
        d->addInstalledApp(spec);
        // Installing again starts afresh: no windows until launch-window gives them.
        d->setLaunchWindows(bundleID, delay, {});
        return Json::object();
    };
    h["addLaunchWindow"] = [this, d](Peer&, const Json& r) {
        const std::string bundleID = bundleIDAt(r);
        // Number and space are refused outright, not ignored, so a client does not expect them to
        // be kept.
        if (r.contains("number") || r.contains("space")) {
            throw WireError("a launched window takes the next free number, on the current Space");
        }
        const sim::WindowSpec spec = windowSpecFromJson(r);
        std::lock_guard held(installLock_);
        if (!installedApp(*d, bundleID)) {
            throw WireError("no installed application " + bundleID);
        }
        // Read, append, write back while the install lock is still held; the delay set by
        // installApp is kept as it was.
        auto [delay, windows] = d->launchWindows(bundleID);
        if (windows.size() >= maxLaunchWindows) {
            throw WireError(bundleID + " opens " + std::to_string(maxLaunchWindows) + " windows already");
        }
        windows.push_back(spec);
        d->setLaunchWindows(bundleID, delay, std::move(windows));
        return Json::object();
    };
    h["launch"] = [d](Peer&, const Json& r) {
        const std::string bundleID = bundleIDAt(r);
        // The handler waits through awaitLaunch for the workspace's completion and answers the
        // launched pid.
        return launchedPid(
            awaitLaunch([&](ws::LaunchCompletion c) { d->wsLaunchApplication(bundleID, std::move(c)); }));
    };
    h["openDocument"] = [d](Peer&, const Json& r) {
        const std::string path = checkedPath(stringAt(r, "path"), "a document's path");
        const std::string bundleID = bundleIDAt(r);
        return launchedPid(
            awaitLaunch([&](ws::LaunchCompletion c) { d->wsOpenDocument(path, bundleID, std::move(c)); }));
    };
}

} // namespace corvane::desk
