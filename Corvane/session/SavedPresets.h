#pragma once

#include "core/store/PresetStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::app {

// The saved groups in memory, in the order of "presets.json" and of the status menu. Loaded on first use,
// then changed only by writePresets, which also writes the file. One object for the life of the application:
// the engine holds it and hands it to whoever shows, opens or deletes saved groups. Main thread only.
class SavedPresets {
public:
    // The list; loaded from "presets.json" when still absent.
    const std::vector<core::Preset>& savedPresets();
    // The names in list order, for the status menu.
    std::vector<std::string> presetNames();
    // The main-thread step of saving: the preset with only the documents whose flag is true, added by name
    // (an equal name is replaced in place and keeps its id), then written.
    void storePreset(core::Preset preset, const std::vector<bool>& keep);
    // Replaces the list, then writes "presets.json"; a failed write is logged and the list kept.
    void writePresets(std::vector<core::Preset> presets);
    // Removes the entry at the index and writes the rest; an index out of range does nothing.
    void deletePreset(int index);

private:
    std::optional<std::vector<core::Preset>> presets_;
};

// The background step of saving, on the preset queue: checks which documents the tabs may keep, then hands
// the preset and the flags to the main queue to be stored, while the list lives.
void checkPresetDocuments(const std::weak_ptr<SavedPresets>& target, core::Preset preset,
                          const std::vector<std::int32_t>& pids);

} // namespace corvane::app
