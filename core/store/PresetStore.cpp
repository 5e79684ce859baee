/*
 * Stores named presets of a saved tab group and plans how one is restored. Presets go through JSON
 * as id, name and group; they are loaded with each group sanitized and saved pretty and sorted.
 * presetSteps, presetMatches and presetWaitOver plan and judge a restore. reopenableDocument,
 * hasNoLinks, plainKind and needsFolderAccess decide which document paths may be opened again and
 * how.
 */
#include "core/store/PresetStore.h"

#include "core/store/SavedState.h"
#include "core/store/StoredFile.h"
#include "platform/system/SandboxCheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace fs = std::filesystem;

namespace corvane::core {

namespace {

// The number of matched tabs presetMatches needs, lowered to the tab count for smaller groups.
constexpr std::size_t presetMatchesNeeded = 2;
constexpr std::string_view volumesPrefix = "/Volumes/";
constexpr std::array<std::string_view, 3> protectedFolders{"Documents", "Desktop", "Downloads"};
constexpr std::array<std::string_view, 2> reopenableLibraryFolders{"Mobile Documents", "CloudStorage"};

std::vector<std::string> pieces(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Empty pieces are skipped, so "/a//b/" gives "a" and "b". When no slash is left, end becomes
    // the size and start passes it, which ends the loop.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            out.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

bool hasParentPiece(std::string_view path) {
    const auto all = pieces(path);
    // Only a piece that is exactly ".." counts; "..." and "a..b" do not.
    return std::find(all.begin(), all.end(), "..") != all.end();
}

std::optional<std::string> resolved(const std::string& path) {
    std::error_code ec;
    const fs::path out = fs::weakly_canonical(fs::path(path), ec);
    if (ec) {
        return std::nullopt;
    }
    return out.string();
}

std::string lowercasedASCII(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

json::Json encode(const Preset& preset) {
    json::Json out = json::Json::object();
    out["id"] = encode(preset.id);
    out["name"] = preset.name;
    out["group"] = encode(preset.group);
    return out;
}

void decode(const json::Json& j, Preset& out) {
    out = Preset(json::required<Uuid>(j, "id"), json::required<std::string>(j, "name"),
                 json::required<SavedGroup>(j, "group"));
}

fs::path PresetStore::file() {
    return SavedState::directory() / "presets.json";
}

std::vector<Preset> PresetStore::load(const fs::path& url, std::chrono::system_clock::time_point now) {
    std::vector<Preset> decoded;
    const bool ok = loadStoredFile(
        url, now, "Corvane: 저장한 묶음 파일이 깨져 빈 목록으로 시작함, 옛 파일 ",
        [&](const std::string& bytes) { decoded = json::decodeArray<Preset>(json::parse(bytes)); });
    std::vector<Preset> out;
    if (!ok) {
        return out;
    }
    for (auto& preset : decoded) {
        // Presets whose group sanitizes to none are dropped; the rest keep their id and name.
        if (auto group = sanitized(preset.group)) {
            out.emplace_back(preset.id, std::move(preset.name), std::move(*group));
        }
    }
    return out;
}

void PresetStore::save(const std::vector<Preset>& presets, const fs::path& url) {
    saveStoredJson(url, json::encodeArray(presets), JsonLayout::prettySorted);
}

std::vector<Preset> PresetStore::adding(const Preset& preset, const std::vector<Preset>& presets) {
    std::vector<Preset> out = presets;
    for (auto& existing : out) {
        // Names are compared byte for byte. The first preset with the same name takes the new
        // group but keeps its own id; if none matches, the new preset is appended.
        if (existing.name == preset.name) {
            existing = Preset(existing.id, preset.name, preset.group);
            return out;
        }
    }
    out.push_back(preset);
    return out;
}

std::vector<PresetStep> presetSteps(const SavedGroup& group,
                                    const std::vector<std::optional<LiveWindow>>& matched,
                                    const std::set<std::string>& running) {
    std::vector<PresetStep> steps;
    steps.reserve(group.tabs.size());
    for (std::size_t i = 0; i < group.tabs.size(); ++i) {
        const SavedTab& tab = group.tabs[i];
        // Steps run parallel to the saved tabs. A matched live window wins, then a saved document
        // to open. Otherwise a running app means the window is missing, and an app that is not
        // running is launched. Tabs beyond the end of matched count as unmatched.
        if (i < matched.size() && matched[i]) {
            steps.push_back(PresetStep::found());
        } else if (tab.document) {
            steps.push_back(PresetStep::openDocument(*tab.document));
        } else if (running.contains(tab.bundleID)) {
            steps.push_back(PresetStep::missing());
        } else {
            steps.push_back(PresetStep::launchApp());
        }
    }
    return steps;
}

bool presetMatches(const SavedGroup& group, const std::vector<LiveWindow>& tabs) {
    const auto matches = matchTabs({group}, tabs, false, {}, std::nullopt);
    const auto found = static_cast<std::size_t>(std::count_if(matches.front().begin(), matches.front().end(),
                                                              [](const auto& m) { return m.has_value(); }));
    // A one-tab group needs its single match, and an empty group needs none, so it always matches.
    return found >= std::min(presetMatchesNeeded, group.tabs.size());
}

bool presetWaitOver(std::chrono::system_clock::time_point now, std::chrono::system_clock::time_point deadline,
                    int opening, std::chrono::system_clock::time_point hardStop) {
    // Past hardStop the wait ends even while windows are still opening. Before it, the wait ends
    // only once nothing is opening and now is strictly after deadline.
    if (now > hardStop) {
        return true;
    }
    return opening == 0 && now > deadline;
}

std::optional<std::string> reopenableDocument(const std::string& path, const std::string& home) {
    if (!path.starts_with('/') || hasParentPiece(path)) {
        return std::nullopt;
    }
    auto file = resolved(path);
    const auto resolvedHome = resolved(home);
    // A resolved home shorter than two bytes, such as "/", is refused.
    if (!file || !resolvedHome || !file->starts_with('/') || hasParentPiece(*file) ||
        resolvedHome->size() < 2) {
        return std::nullopt;
    }
    std::string rest;
    bool onVolume = false;
    // The resolved path must lie inside the home folder or under /Volumes/. The home folder itself
    // does not match the prefix, since the prefix includes the slash.
    if (const std::string homePrefix = *resolvedHome + "/"; file->starts_with(homePrefix)) {
        rest = file->substr(homePrefix.size());
    } else if (file->starts_with(volumesPrefix)) {
        rest = file->substr(volumesPrefix.size());
        onVolume = true;
    } else {
        return std::nullopt;
    }
    const auto restPieces = pieces(rest);
    // Hidden files and folders are never reopened.
    if (std::any_of(restPieces.begin(), restPieces.end(), [](const auto& p) { return p.starts_with('.'); })) {
        return std::nullopt;
    }
    // Any non-hidden path on a volume is accepted, and the resolved path, not the one given, is
    // returned.
    if (onVolume) {
        return file;
    }
    if (restPieces.empty()) {
        return std::nullopt;
    }
    // Library is recognized in any letter case. Inside it only deeper paths below Mobile Documents
    // or CloudStorage qualify: ~/Library/CloudStorage/a.txt does, while ~/Library/CloudStorage
    // alone and ~/Library/Preferences/x.plist do not.
    if (lowercasedASCII(restPieces[0]) != "library") {
        return file;
    }
    const bool reopenable =
        restPieces.size() > 2 && std::find(reopenableLibraryFolders.begin(), reopenableLibraryFolders.end(),
                                           restPieces[1]) != reopenableLibraryFolders.end();
    return reopenable ? file : std::nullopt;
}

bool hasNoLinks(const std::string& path) {
    const auto all = pieces(path);
    if (all.empty()) {
        return false;
    }
    std::string prefix;
    for (const auto& piece : all) {
        // Pieces are joined under "/" and each prefix from the root is checked without following
        // links. A missing piece, a link or an error gives false, as does an empty path or "/".
        prefix += "/" + piece;
        std::error_code ec;
        const auto type = fs::symlink_status(prefix, ec).type();
        if (ec || type == fs::file_type::not_found || type == fs::file_type::symlink) {
            return false;
        }
    }
    return true;
}

std::optional<PlainKind> plainKind(const std::string& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) {
        return std::nullopt;
    }
    if (status.type() == fs::file_type::directory) {
        return PlainKind::folder;
    }
    // A symbolic link (not followed), a pipe, a device or a file with more than one hard link
    // gives none.
    if (status.type() == fs::file_type::regular && fs::hard_link_count(path, ec) == 1 && !ec) {
        return PlainKind::file;
    }
    return std::nullopt;
}

bool needsFolderAccess(const std::string& path, const std::string& home) {
    for (std::string_view folder : protectedFolders) {
        // These are plain string prefixes with no resolution. The folders themselves, with nothing
        // after them, do not count.
        if (path.starts_with(home + "/" + std::string(folder) + "/")) {
            return true;
        }
    }
    return path.starts_with(volumesPrefix);
}

bool mayRead(std::int32_t pid, const char* path) {
    return platform::system::sandboxAllowsRead(pid, path);
}

} // namespace corvane::core
