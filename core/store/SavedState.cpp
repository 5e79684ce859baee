/*
 * Reads, writes and repairs the hand-over state file. `save` turns each group into its own compact
 * text with the titles cleared, then `stateFileText` joins those texts into the whole object in
 * one pre-sized buffer before the atomic write. `load` leaves reading, decoding and setting aside
 * an unreadable file to `loadGroupsDocument`. `sanitized` is the per-group repair used at load
 * time, and `mayRestore` and `removePlantedLink` are checks made before windows are put back or
 * files are touched.
 */
#include "core/store/SavedState.h"

#include "core/model/GeometryLimit.h"
#include "core/store/AtomicFile.h"
#include "core/store/ExcludedBundleIDs.h"
#include "core/store/Paths.h"
#include "core/store/StoredFile.h"

namespace fs = std::filesystem;

namespace corvane::core {

fs::path SavedState::directory() {
    return paths::dataFolder();
}

fs::path SavedState::file() {
    return directory() / "state.json";
}

std::optional<SavedState> SavedState::load(const fs::path& url) {
    return loadGroupsDocument<SavedState>(url, "Corvane: 읽을 수 없는 상태 파일을 옆으로 옮김, 옛 파일 ");
}

void SavedState::save(const fs::path& url) const {
    // Each group becomes its own text first, so that `stateFileText` can add up the exact sizes
    // and allocate once.
    std::vector<std::string> texts;
    texts.reserve(groups.size());
    for (const auto& group : groups) {
        texts.push_back(stateGroupText(group));
    }
    // The string_views point into `texts`, which lives until the write returns.
    writeFileAtomically(url,
                        stateFileText(zarnPID, std::vector<std::string_view>(texts.begin(), texts.end())));
}

std::string stateGroupText(const TabGroup& group) {
    // Window titles never reach the state file.
    TabGroup copy = group;
    // The titles are cleared on a copy, so the caller's group keeps them.
    for (auto& tab : copy.tabs) {
        tab.title.clear();
    }
    return storedJsonText(encode(copy), JsonLayout::compact);
}

std::string stateFileText(std::int32_t zarnPID, const std::vector<std::string_view>& groupTexts) {
    std::string out;
    stateFileText(zarnPID, groupTexts, out);
    return out;
}

void stateFileText(std::int32_t zarnPID, const std::vector<std::string_view>& groupTexts, std::string& out) {
    // The compact text of an object is its members' texts in order, without whitespace; so is an array's.
    constexpr std::string_view head = "{\"zarnPID\":";
    constexpr std::string_view middle = ",\"groups\":[";
    constexpr std::string_view tail = "]}";
    const std::string pid = std::to_string(zarnPID);
    // Counts one comma per group, one more than n groups need. For example, pid 123 and groups of
    // 10 and 20 bytes give 11+3+11+2+2+30 = 59 reserved for a 58-byte text.
    std::size_t size = head.size() + pid.size() + middle.size() + tail.size() + groupTexts.size();
    for (const auto text : groupTexts) {
        size += text.size();
    }
    // Clearing before reserving drops the old content of a reused buffer but keeps its capacity.
    out.clear();
    out.reserve(size);
    out.append(head).append(pid).append(middle);
    for (std::size_t i = 0; i < groupTexts.size(); ++i) {
        // A comma goes before every group but the first. No groups gives
        // `{"zarnPID":123,"groups":[]}`.
        if (i > 0) {
            out += ',';
        }
        out.append(groupTexts[i]);
    }
    out.append(tail);
}

json::Json encode(const SavedState& state) {
    json::Json out = json::Json::object();
    out["zarnPID"] = state.zarnPID;
    out["groups"] = json::encodeArray(state.groups);
    return out;
}

void decode(const json::Json& j, SavedState& out) {
    out = SavedState(json::required<std::int32_t>(j, "zarnPID"),
                     json::decodeArray<TabGroup>(json::member(j, "groups")));
}

std::optional<TabGroup> sanitized(const TabGroup& group) {
    // A bad anchor drops the whole group, whatever its tabs hold.
    if (!sane(group.anchor)) {
        return std::nullopt;
    }
    TabGroup copy = group;
    // The active tab is remembered by window number, because dropping tabs shifts indices. With
    // tabs A, B, C, C active (2) and B dropped, C is found again at index 1.
    std::optional<std::uint32_t> activeWindow;
    if (auto active = group.activeTab()) {
        activeWindow = active->windowID;
    }
    copy.tabs.clear();
    for (const auto& tab : group.tabs) {
        if (!sane(tab.original) || !sane(tab.size)) {
            continue;
        }
        Tab kept = tab;
        // A bad minimum size only loses that value; the tab itself stays.
        if (kept.minSize && !sane(*kept.minSize)) {
            kept.minSize.reset();
        }
        copy.tabs.push_back(std::move(kept));
    }
    if (copy.tabs.empty()) {
        return std::nullopt;
    }
    copy.active = 0;
    if (activeWindow) {
        // If the active tab was itself dropped, or there was none, the first kept tab becomes
        // active.
        copy.active = copy.indexOf(*activeWindow).value_or(0);
    }
    if (copy.room && !sane(*copy.room)) {
        copy.room.reset();
    }
    // The split goes if its size fails, or if it has a ratio that fails.
    if (copy.split && (!sane(copy.split->size) || (copy.split->ratio && !sane(*copy.split->ratio)))) {
        copy.split.reset();
    }
    // A split whose panes are not both among the tabs would only reach the engine to be ignored.
    if (copy.split && !copy.pairTabs()) {
        copy.split.reset();
    }
    return copy;
}

bool mayRestore(const Tab& tab, const std::string& runningBundleID) {
    // Both conditions are tested on the running application's identifier; the tab's identifier
    // must equal it exactly.
    return runningBundleID == tab.bundleID && !excludedBundleIDs.contains(runningBundleID);
}

void removePlantedLink(const fs::path& url) {
    std::error_code ec;
    // `symlink_status` looks at the link itself, not its target. An error or a missing path gives
    // a type other than symlink, so nothing is removed.
    if (fs::symlink_status(url, ec).type() != fs::file_type::symlink) {
        return;
    }
    // Removing a symlink path deletes the link only; a failure is left in `ec` and ignored.
    fs::remove(url, ec);
}

json::Json encode(const DebugState& debug) {
    json::Json out = json::Json::object();
    out["state"] = encode(debug.state);
    out["bars"] = json::encodeArray(debug.bars);
    out["activate"] = debug.activate;
    return out;
}

void decode(const json::Json& j, DebugState& out) {
    out = DebugState(json::required<SavedState>(j, "state"),
                     json::decodeArray<std::uint32_t>(json::member(j, "bars")),
                     json::required<std::string>(j, "activate"));
}

} // namespace corvane::core
