/*
 * Turns scene JSON into a desk. readSceneFile reads a size-capped file and demands an object, and
 * the two FromJson functions turn an application or window entry into a sim spec. loadScene
 * applies a scene in a fixed order: displays, then applications, then windows, then frontmost and
 * trusted. The order matters because a window's Space number refers to the Spaces the displays
 * made, and its owner pid must already be an application. Errors are rethrown as SceneError with
 * the failing entry named, such as "windows[3]: ...".
 */
#include "desk/Scene.h"

#include <array>
#include <fstream>

namespace corvane::desk {

using namespace platform::desk;
namespace sim = platform::sim;

extern const char* const defaultSceneText; // DefaultScene.cpp, made from desk/scenes/default.json

Json readSceneFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw SceneError("cannot read the scene file " + path);
    }
    // Read no more than the limit allows, whatever the file's size.
    std::string text;
    std::array<char, 65536> chunk{};
    // Reading stops once the text has passed maxSceneBytes, so a huge file is never read whole;
    // the text can exceed the limit by at most one 64 KiB chunk. The gcount test keeps the last
    // partial chunk, which read() reports as a failure at end of file.
    while (text.size() <= maxSceneBytes && (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)) {
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    Json scene;
    try {
        // Any WireError from parsing becomes a SceneError that names the file.
        scene = corvane::json::parseWithin(text, maxSceneBytes);
    } catch (const WireError& e) {
        throw SceneError("the scene file " + path + " is not JSON: " + e.what());
    }
    if (!scene.is_object()) {
        throw SceneError("the scene file " + path + " is not a JSON object");
    }
    return scene;
}

Json defaultScene() {
    return Json::parse(defaultSceneText);
}

sim::AppSpec appSpecFromJson(const Json& j) {
    sim::AppSpec spec;
    spec.pid = integerAt<platform::Pid>(j, "pid");
    if (spec.pid <= 0) {
        throw WireError("an application's pid must be greater than 0");
    }
    spec.bundleID = corvane::json::optional<std::string>(j, "bundleID");
    // The name falls back to the bundle ID, then to "App <pid>": pid 42 with neither gives "App
    // 42".
    spec.name = corvane::json::optional<std::string>(j, "name").value_or(
        spec.bundleID.value_or("App " + std::to_string(spec.pid)));
    if (auto policy = corvane::json::optional<std::string>(j, "policy")) {
        spec.policy = policyFromString(*policy);
    }
    spec.bundlePath = corvane::json::optional<std::string>(j, "bundlePath");
    spec.enhancedUserInterface = corvane::json::optional<bool>(j, "enhancedUserInterface");
    return spec;
}

sim::WindowSpec windowSpecFromJson(const Json& j) {
    sim::WindowSpec spec;
    // Without "number" the field keeps its default and nothing here picks one.
    if (j.contains("number")) {
        spec.number = integerAt<platform::cg::WindowNumber>(j, "number");
    }
    if (j.contains("frame")) {
        spec.frame = rectFromJson(j.at("frame"));
    }
    spec.title = corvane::json::optional<std::string>(j, "title").value_or("");
    // A missing subrole keeps the default WindowSpec already carries.
    spec.subrole = corvane::json::optional<std::string>(j, "subrole").value_or(spec.subrole);
    spec.layer = corvane::json::optional<int>(j, "layer").value_or(0);
    spec.alpha = corvane::json::optional<double>(j, "alpha").value_or(1.0);
    if (j.contains("minSize")) {
        spec.minSize = sizeFromJson(j.at("minSize"));
    }
    if (j.contains("maxSize")) {
        spec.maxSize = sizeFromJson(j.at("maxSize"));
    }
    spec.resizable = corvane::json::optional<bool>(j, "resizable").value_or(true);
    if (j.contains("sizeStep")) {
        spec.sizeStep = sizeFromJson(j.at("sizeStep"));
    }
    spec.document = corvane::json::optional<std::string>(j, "document");
    if (auto space = corvane::json::optional<std::uint64_t>(j, "space")) {
        spec.space = *space;
    }
    spec.minimized = corvane::json::optional<bool>(j, "minimized").value_or(false);
    return spec;
}

void addApplication(sim::Desktop& desk, const sim::AppSpec& spec) {
    // A terminated application's pid may be used again; only a still-running holder refuses it.
    if (auto running = desk.app(spec.pid); running && !running->terminated) {
        throw WireError("pid " + std::to_string(spec.pid) + " is taken by the running application \"" +
                        running->localizedName + "\"");
    }
    desk.addApp(spec);
}

platform::cg::WindowNumber addWindow(sim::Desktop& desk, platform::Pid owner, const sim::WindowSpec& spec) {
    // Only a window that asks for a number can collide; with none the desk's addWindow is left to
    // choose.
    if (spec.number && desk.hasWindow(*spec.number)) {
        throw WireError("window number " + std::to_string(*spec.number) + " is taken");
    }
    return desk.addWindow(owner, spec);
}

namespace {

const Json& arrayAt(const Json& scene, std::string_view key, std::size_t most) {
    // A static empty array, so the returned reference stays valid when the key is absent and the
    // loops simply run zero times.
    static const Json empty = Json::array();
    if (!scene.contains(key)) {
        return empty;
    }
    const Json& a = scene.at(std::string(key));
    if (!a.is_array()) {
        throw SceneError("\"" + std::string(key) + "\" must be an array");
    }
    // An array over its cap is refused before any entry is applied, e.g. 17 displays against
    // maxDisplays of 16.
    if (a.size() > most) {
        throw SceneError("\"" + std::string(key) + "\" has more than " + std::to_string(most) + " entries");
    }
    return a;
}

// Runs `body`, naming the scene entry in any error it throws.
template <class F> void entry(const std::string& where, F body) {
    // A SceneError passes through unchanged because its text already names its entry; any other
    // exception gets the entry name as a prefix.
    try {
        body();
    } catch (const SceneError&) {
        throw;
    } catch (const std::exception& e) {
        throw SceneError(where + ": " + e.what());
    }
}

} // namespace

void loadScene(sim::Desktop& desk, const Json& scene) {
    if (!scene.is_object()) {
        throw SceneError("a scene is a JSON object");
    }
    // Spaces are numbered from 1 across the displays in order; these are the desk's Space ids.
    std::vector<sim::SpaceId> spaces;
    const Json& displays = arrayAt(scene, "displays", maxDisplays);
    for (std::size_t i = 0; i < displays.size(); ++i) {
        entry("displays[" + std::to_string(i) + "]", [&] {
            const Json& d = displays[i];
            sim::DisplaySpec spec;
            spec.frame = rectFromJson(member(d, "frame"));
            if (d.contains("visibleFrame")) {
                spec.visibleFrame = rectFromJson(d.at("visibleFrame"));
            }
            spec.scale = corvane::json::optional<double>(d, "scale").value_or(spec.scale);
            spec.name = corvane::json::optional<std::string>(d, "name").value_or(spec.name);
            spec.uuid = corvane::json::optional<std::string>(d, "uuid");
            // Omitted means one Space; the count must be in 1..maxSpacesPerDisplay.
            const auto count = corvane::json::optional<std::int64_t>(d, "spaces").value_or(1);
            if (count < 1) {
                throw SceneError("displays[" + std::to_string(i) + "]: a display has at least one Space");
            }
            if (count > static_cast<std::int64_t>(maxSpacesPerDisplay)) {
                throw SceneError("displays[" + std::to_string(i) + "]: a display has at most " +
                                 std::to_string(maxSpacesPerDisplay) + " Spaces");
            }
            spec.spaces = static_cast<int>(count);
            const auto id = desk.addDisplay(spec);
            const auto made = desk.spaces(id);
            spaces.insert(spaces.end(), made.begin(), made.end());
            if (auto current = corvane::json::optional<std::uint64_t>(d, "currentSpace")) {
                // The index is 1-based into every Space made so far, not just this display's. With
                // 2 Spaces on the first display and 3 on the second, "currentSpace": 4 on the
                // second display picks its second Space.
                if (*current < 1 || *current > spaces.size()) {
                    throw SceneError("displays[" + std::to_string(i) + "]: no Space " +
                                     std::to_string(*current));
                }
                desk.switchSpace(id, spaces[*current - 1]);
            }
        });
    }
    const Json& apps = arrayAt(scene, "applications", maxApplications);
    for (std::size_t i = 0; i < apps.size(); ++i) {
        entry("applications[" + std::to_string(i) + "]", [&] {
            addApplication(desk, appSpecFromJson(apps[i]));
            // Hiding comes after adding, so the pid read again here names an application that now
            // exists.
            if (corvane::json::optional<bool>(apps[i], "hidden").value_or(false)) {
                desk.hide(integerAt<platform::Pid>(apps[i], "pid"));
            }
        });
    }
    // Windows are listed front to back: the last one is added first.
    const Json& windows = arrayAt(scene, "windows", maxWindows);
    // The test-then-decrement form visits k = n-1 down to 0 and never wraps below zero; with no
    // windows the body never runs.
    for (std::size_t k = windows.size(); k-- > 0;) {
        entry("windows[" + std::to_string(k) + "]", [&] {
            const Json& w = windows[k];
            const auto owner = integerAt<platform::Pid>(w, "owner");
            // This gives a clear SceneError naming the pid, rather than whatever the desk would do
            // with an unknown owner.
            if (!desk.app(owner)) {
                throw SceneError("windows[" + std::to_string(k) + "]: no application with pid " +
                                 std::to_string(owner));
            }
            sim::WindowSpec spec = windowSpecFromJson(w);
            if (spec.space) {
                // Same 1-based numbering across all displays as currentSpace; the number is
                // swapped for the desk's own Space id.
                if (*spec.space < 1 || *spec.space > spaces.size()) {
                    throw SceneError("windows[" + std::to_string(k) + "]: no Space " +
                                     std::to_string(*spec.space));
                }
                spec.space = spaces[*spec.space - 1];
            }
            addWindow(desk, owner, spec);
        });
    }
    if (scene.contains("frontmost")) {
        // Done after all applications and windows exist, so the pid named can be made frontmost.
        entry("frontmost", [&] { desk.activate(integerAt<platform::Pid>(scene, "frontmost")); });
    }
    if (scene.contains("trusted")) {
        entry("trusted", [&] { desk.setTrusted(boolAt(scene, "trusted")); });
    }
}

} // namespace corvane::desk
