#pragma once

#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/store/SavedGroup.h"
#include "core/store/SavedGroupMatching.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane::core {

// A group the user saved under a name, to open again later.
struct Preset {
    // Survives saving again under the same name.
    Uuid id;
    std::string name;
    // The tabs with their titles in plain text, frames, marks and documents.
    SavedGroup group;

    Preset() = default;
    Preset(Uuid id, std::string name, SavedGroup group)
        : id(id), name(std::move(name)), group(std::move(group)) {}

    friend bool operator==(const Preset&, const Preset&) = default;
};

// "id", "name", "group", all required.
json::Json encode(const Preset& preset);
void decode(const json::Json& j, Preset& out);

// The list of saved groups in "presets.json".
struct PresetStore {
    PresetStore() = delete;

    // $HOME/Library/Application Support/Corvane/presets.json
    static std::filesystem::path file();
    // Never fails: a missing file gives an empty list; an undecodable or unreadable one is moved aside,
    // logged, and gives an empty list. Presets whose group fails the load-time check are dropped.
    static std::vector<Preset> load(const std::filesystem::path& url,
                                    std::chrono::system_clock::time_point now);
    // Pretty printed with sorted keys, atomically. Throws CorvaneError.
    static void save(const std::vector<Preset>& presets, const std::filesystem::path& url);
    // Saving under an existing name (letter case counts) replaces that preset in place and keeps its id;
    // a new name is appended.
    static std::vector<Preset> adding(const Preset& preset, const std::vector<Preset>& presets);
};

// What to do for one saved tab when its group is opened.
struct PresetStep {
    enum class Kind {
        openDocument, // open `document` with the tab's application
        found,        // a window on screen already stands for the tab
        launchApp,    // start the tab's application
        missing,      // the application runs, but there is no window for the tab and no document
    };
    Kind kind = Kind::missing;
    std::optional<std::string> document; // for openDocument

    static PresetStep openDocument(std::string path) { return {Kind::openDocument, std::move(path)}; }
    static PresetStep found() { return {Kind::found, std::nullopt}; }
    static PresetStep launchApp() { return {Kind::launchApp, std::nullopt}; }
    static PresetStep missing() { return {Kind::missing, std::nullopt}; }

    friend bool operator==(const PresetStep&, const PresetStep&) = default;
};

enum class PlainKind { file, folder };

// One step per tab, in tab order; `matched` holds the window found for each tab, by index.
std::vector<PresetStep> presetSteps(const SavedGroup& group,
                                    const std::vector<std::optional<LiveWindow>>& matched,
                                    const std::set<std::string>& running);

// Whether the windows of one group on screen show the saved group: by equal documents and titles only,
// at least min(2, tab count) tabs found.
bool presetMatches(const SavedGroup& group, const std::vector<LiveWindow>& tabs);

// Whether to stop waiting for windows: past the hard stop, or nothing still opening and past the deadline.
bool presetWaitOver(std::chrono::system_clock::time_point now, std::chrono::system_clock::time_point deadline,
                    int opening, std::chrono::system_clock::time_point hardStop);

// The resolved path of a recorded document that may be opened again: an absolute path without "..",
// under the home (outside Library, but for its "Mobile Documents" and "CloudStorage") or on a volume,
// with nothing hidden on the way. Otherwise nothing.
std::optional<std::string> reopenableDocument(const std::string& path, const std::string& home);

// True when no prefix of the absolute path is a symbolic link (and every one exists).
bool hasNoLinks(const std::string& path);

// A regular file with one hard link, or a folder; anything else (links included) gives nothing.
std::optional<PlainKind> plainKind(const std::string& path);

// Whether opening the path may make the system ask for access to a protected folder.
bool needsFolderAccess(const std::string& path, const std::string& home);

// Whether the process may read the file under its sandbox (platform::system::sandboxAllowsRead).
bool mayRead(std::int32_t pid, const char* path);

} // namespace corvane::core
