#pragma once

#include "platform/desk/Wire.h"
#include "platform/sim/Desktop.h"

#include <stdexcept>
#include <string>

// Scene files: the displays, Spaces, applications and windows a desk starts with (see desk/README.md).
namespace corvane::desk {

using platform::desk::Json;

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Longest scene file read, and the most a desk holds of each kind: every answer lists them all.
inline constexpr std::size_t maxSceneBytes = std::size_t{16} << 20;
inline constexpr std::size_t maxDisplays = 16;
inline constexpr std::size_t maxSpacesPerDisplay = 16;
inline constexpr std::size_t maxApplications = 1000;
inline constexpr std::size_t maxWindows = 10000;

// Reads and parses a scene file; SceneError naming the file when it cannot be read or is not JSON.
Json readSceneFile(const std::string& path);
// The scene that ships with the desk (desk/scenes/default.json, built in).
Json defaultScene();
// Puts the scene on an empty desktop. SceneError naming the entry at fault.
void loadScene(platform::sim::Desktop& desk, const Json& scene);

// An application or a window as scene files and `ctl add-app` / `ctl add-window` give them.
platform::sim::AppSpec appSpecFromJson(const Json& j);
platform::sim::WindowSpec windowSpecFromJson(const Json& j);
// Adds them, refusing a pid of a running application or a window number in use (a desk never renames or
// renumbers what exists).
void addApplication(platform::sim::Desktop& desk, const platform::sim::AppSpec& spec);
platform::cg::WindowNumber addWindow(platform::sim::Desktop& desk, platform::Pid owner,
                                     const platform::sim::WindowSpec& spec);

} // namespace corvane::desk
