#pragma once

#include "core/common/Json.h"
#include "core/model/TabGroup.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::core {

// The hand-over of the groups from the application to the watchdog ("state.json", and "leftover.json"
// of the same form): every group with each tab's frame from before grouping, and who wrote it.
struct SavedState {
    // The application process that wrote the state.
    std::int32_t zarnPID = 0;
    // The engine's groups, then the released groups whose windows are not back in place yet.
    std::vector<TabGroup> groups;

    SavedState() = default;
    SavedState(std::int32_t zarnPID, std::vector<TabGroup> groups)
        : zarnPID(zarnPID), groups(std::move(groups)) {}

    // $HOME/Library/Application Support/Corvane; reading it creates nothing.
    static std::filesystem::path directory();
    // directory() / "state.json"
    static std::filesystem::path file();

    // The state read and sanitised, or nothing, which means nothing saved. Never throws.
    // A file that exists but cannot be read is set aside first, so that the next save cannot replace it.
    static std::optional<SavedState> load(const std::filesystem::path& url);
    // Writes compact JSON atomically, every tab's title left empty. Throws CorvaneError.
    void save(const std::filesystem::path& url) const;

    friend bool operator==(const SavedState&, const SavedState&) = default;
};

// "zarnPID", "groups", in that order.
json::Json encode(const SavedState& state);

// The compact text of one group as the state file holds it, its tabs' titles left empty. Throws CorvaneError.
std::string stateGroupText(const TabGroup& group);
// The state file's text from its groups' texts: byte for byte the compact text of encode(SavedState).
std::string stateFileText(std::int32_t zarnPID, const std::vector<std::string_view>& groupTexts);
// The same text in `out`, whose room is used again (a writer that keeps one buffer allocates nothing).
void stateFileText(std::int32_t zarnPID, const std::vector<std::string_view>& groupTexts, std::string& out);
void decode(const json::Json& j, SavedState& out);

// The load-time check of one stored group: the repaired copy, or nothing to drop the group. Tabs whose
// frames fail `sane` are dropped, failing optional values removed, `active` found again by window number,
// and a split whose panes are not among the tabs removed.
std::optional<TabGroup> sanitized(const TabGroup& group);

// Whether the application now running under the tab's process may have the window put back: the same
// bundle identifier (letter case counts), not one of excludedBundleIDs.
bool mayRestore(const Tab& tab, const std::string& runningBundleID);

// Removes a symbolic link found at the path (the link, never its target); anything else stays. Never throws.
void removePlantedLink(const std::filesystem::path& url);

// A state with the bars and the front application, for diagnostics. Nothing creates, writes or reads one.
struct DebugState {
    SavedState state;
    std::vector<std::uint32_t> bars;
    std::string activate;

    DebugState() = default;
    DebugState(SavedState state, std::vector<std::uint32_t> bars, std::string activate)
        : state(std::move(state)), bars(std::move(bars)), activate(std::move(activate)) {}

    friend bool operator==(const DebugState&, const DebugState&) = default;
};

// "state", "bars", "activate", in that order, all required.
json::Json encode(const DebugState& debug);
void decode(const json::Json& j, DebugState& out);

} // namespace corvane::core
