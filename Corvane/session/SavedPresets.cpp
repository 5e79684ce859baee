/*
 * Keeps the saved groups in memory and in their file. The list loads lazily on the first read, and
 * every change goes through writePresets, which replaces the list before writing, so a failed
 * write still leaves the new list in memory. Saving a group takes two steps: checkPresetDocuments
 * decides off the main thread which documents stay, then posts to the main queue, where
 * storePreset trims the documents and adds the preset by name.
 */
#include "Corvane/session/SavedPresets.h"

#include "Corvane/session/PresetDocuments.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"

#include <exception>

namespace corvane::app {

namespace dispatch = platform::dispatch;

const std::vector<core::Preset>& SavedPresets::savedPresets() {
    dispatch::assertMain();
    if (!presets_) {
        presets_ = core::PresetStore::load(core::PresetStore::file(), dispatch::wallNow());
    }
    return *presets_;
}

std::vector<std::string> SavedPresets::presetNames() {
    std::vector<std::string> names;
    for (const auto& preset : savedPresets()) {
        names.push_back(preset.name);
    }
    return names;
}

void SavedPresets::storePreset(core::Preset preset, const std::vector<bool>& keep) {
    preset.group = preset.group.keepingDocuments(keep);
    writePresets(core::PresetStore::adding(preset, savedPresets()));
}

void SavedPresets::writePresets(std::vector<core::Preset> presets) {
    dispatch::assertMain();
    presets_ = std::move(presets);
    try {
        core::PresetStore::save(*presets_, core::PresetStore::file());
    } catch (const std::exception& error) {
        platform::system::log(std::string("Corvane: 저장한 묶음을 못 씀 ") + error.what());
    }
}

void SavedPresets::deletePreset(int index) {
    // Works on a copy, so an out-of-range index leaves the cached list untouched, and writePresets
    // receives a fresh vector to own.
    auto presets = savedPresets();
    if (index < 0 || static_cast<std::size_t>(index) >= presets.size()) {
        return;
    }
    presets.erase(presets.begin() + index);
    writePresets(std::move(presets));
}

void checkPresetDocuments(const std::weak_ptr<SavedPresets>& target, core::Preset preset,
                          const std::vector<std::int32_t>& pids) {
    auto keep = documentsToKeep(preset.group.tabs, pids);
    dispatch::async(dispatch::mainQueue(),
                    [target, preset = std::move(preset), keep = std::move(keep)]() mutable {
                        if (auto presets = target.lock()) {
                            presets->storePreset(std::move(preset), keep);
                        }
                    });
}

} // namespace corvane::app
