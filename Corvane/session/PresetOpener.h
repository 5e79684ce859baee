#pragma once

#include "core/store/PresetStore.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::dispatch {
class TimerSource;
}

namespace corvane::app {

class Engine;

// Reopens one saved group: launches its applications, reopens its documents, waits for their windows and
// forms one group of them. One opener per saved group at a time. Main thread only, but for the document
// checks on the preset queue.
class PresetOpener : public std::enable_shared_from_this<PresetOpener> {
public:
    // The names of the tabs not brought back (empty when all were; none when no group was made), and
    // whether to add the hint about folder permissions.
    using Done = std::function<void(std::optional<std::vector<std::string>> missing, bool folderHint)>;

    static std::shared_ptr<PresetOpener> make(core::Preset preset, std::shared_ptr<Engine> engine,
                                              std::set<std::string> excluded, Done done);
    PresetOpener(const PresetOpener&) = delete;
    PresetOpener& operator=(const PresetOpener&) = delete;
    ~PresetOpener();

    void start();
    // The bundle identifiers that any live opener still waits for.
    static std::set<std::string> awaitedApps();

    const core::Preset preset;
    const std::shared_ptr<Engine> engine;
    const std::set<std::string> excluded;
    const Done done;
    std::set<std::uint32_t> before;
    std::vector<int> waiting;
    std::set<int> askedFolder;
    std::shared_ptr<platform::dispatch::TimerSource> timer;

private:
    PresetOpener(core::Preset preset, std::shared_ptr<Engine> engine, std::set<std::string> excluded,
                 Done done);
};

} // namespace corvane::app
