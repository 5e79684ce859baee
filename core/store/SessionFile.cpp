/*
 * Stores the groups of the last run in "session.json", with the time they were saved, counted in
 * seconds from 2001, and the salt for their title hashes. `save` writes `hidingTitles()`, which
 * pairs each file with the salt its hashes were made with: the session's own salt, or a fresh
 * random one. On reading, `groupsToRestore` strips process and window numbers that belong to an
 * earlier boot. `keepingGone` builds the list to store by merging live groups with their
 * remembered fuller forms, keyed by UUID.
 */
#include "core/store/SessionFile.h"

#include "core/common/CorvaneError.h"
#include "core/store/Paths.h"
#include "core/store/StoredFile.h"
#include "core/text/TitleHash.h"

#include <openssl/rand.h>

#include <array>
#include <cmath>
#include <set>
#include <unordered_map>

namespace fs = std::filesystem;

namespace corvane::core {

namespace {

// The salt is 16 random bytes, written out as 32 hexadecimal digits.
constexpr std::size_t saltBytes = 16;
// 2001-01-01 00:00 UTC in seconds since 1970.
constexpr double referenceDateSeconds = 978307200;
// A time this far from 1970 no longer fits the clock's nanoseconds; such a file is not a session file.
constexpr double maxSecondsFrom1970 = 9.0e9;

double secondsSinceReferenceDate(SessionFile::Date date) {
    // For example, 2001-01-02 00:00 UTC is 978393600 seconds since 1970, which gives 86400.
    return std::chrono::duration<double>(date.time_since_epoch()).count() - referenceDateSeconds;
}

SessionFile::Date dateFromReferenceSeconds(double seconds) {
    const double since1970 = seconds + referenceDateSeconds;
    if (!std::isfinite(since1970) || std::abs(since1970) > maxSecondsFrom1970) {
        // The thrown DecodeError makes the whole file fail to decode, rather than holding a
        // clamped date.
        throw json::DecodeError("savedAt: out of range");
    }
    // Rounds to the nearest tick of the clock rather than truncating the fractional seconds.
    return SessionFile::Date(
        std::chrono::round<SessionFile::Date::duration>(std::chrono::duration<double>(since1970)));
}

} // namespace

fs::path SessionFile::file() {
    return paths::dataFolder() / "session.json";
}

std::string SessionFile::newSalt() {
    std::array<unsigned char, saltBytes> bytes{};
    // RAND_bytes reports success only as 1; anything else throws, so no salt is ever made from a
    // weaker source.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw CorvaneError("the secure random source is not available");
    }
    return lowerHex(bytes.data(), bytes.size());
}

std::optional<SessionFile> SessionFile::load(const fs::path& url) {
    return loadGroupsDocument<SessionFile>(url, "Corvane: 읽을 수 없는 세션 파일을 옆으로 옮김, 옛 파일 ");
}

void SessionFile::save(const fs::path& url) const {
    saveStoredJson(url, encode(hidingTitles()), JsonLayout::prettySorted);
}

SessionFile SessionFile::hidingTitles() const {
    SessionFile copy = *this;
    // The hashes are made with exactly the salt that is then stored beside them. Reusing an
    // existing salt keeps hashes of the same title equal across saves.
    const std::string theSalt = salt ? *salt : newSalt();
    copy.salt = theSalt;
    for (auto& group : copy.groups) {
        for (auto& tab : group.tabs) {
            tab = tab.hidingTitle(theSalt);
        }
    }
    return copy;
}

json::Json encode(const SessionFile& session) {
    json::Json out = json::Json::object();
    out["savedAt"] = secondsSinceReferenceDate(session.savedAt);
    out["groups"] = json::encodeArray(session.groups);
    json::putOptional(out, "salt", session.salt);
    return out;
}

void decode(const json::Json& j, SessionFile& out) {
    out = SessionFile(dateFromReferenceSeconds(json::required<double>(j, "savedAt")),
                      json::decodeArray<SavedGroup>(json::member(j, "groups")),
                      json::optional<std::string>(j, "salt"));
}

bool sameBoot(SessionFile::Date savedAt, SessionFile::Date bootTime) {
    // Strictly later: a file saved at the very boot instant counts as from an earlier boot.
    return savedAt > bootTime;
}

std::vector<SavedGroup> groupsToRestore(const SessionFile& session, SessionFile::Date bootTime) {
    std::vector<SavedGroup> groups = session.groups;
    if (sameBoot(session.savedAt, bootTime)) {
        return groups;
    }
    for (auto& group : groups) {
        for (auto& tab : group.tabs) {
            // Numbers from an earlier boot may now name other processes and windows, so only the
            // remaining evidence is left for matching.
            tab.pid.reset();
            tab.windowID.reset();
        }
    }
    return groups;
}

std::vector<SavedGroup> keepingGone(const std::vector<TabGroup>& live,
                                    const std::vector<std::pair<Uuid, SavedGroup>>& gone) {
    std::unordered_map<Uuid, const SavedGroup*> remembered;
    for (const auto& [id, group] : gone) {
        // `try_emplace` keeps the first entry when the same UUID is remembered more than once.
        remembered.try_emplace(id, &group);
    }
    std::set<Uuid> liveIDs;
    std::vector<SavedGroup> out;
    for (const auto& group : live) {
        liveIDs.insert(group.id);
        // Takes the stored form of this single live group.
        SavedGroup current = savedGroups({group}).front();
        auto old = remembered.find(group.id);
        if (old == remembered.end()) {
            out.push_back(std::move(current));
            continue;
        }
        SavedGroup merged = *old->second;
        // A live tab is appended unless its window is already among the remembered tabs; a live
        // tab without a window number is always appended. Remembered windows {5, 7} with live {7,
        // 9} give 5, 7, 9, and window 7 keeps its remembered entry.
        std::set<std::uint32_t> oldWindows;
        for (const auto& tab : merged.tabs) {
            if (tab.windowID) {
                oldWindows.insert(*tab.windowID);
            }
        }
        for (auto& tab : current.tabs) {
            if (!tab.windowID || !oldWindows.contains(*tab.windowID)) {
                merged.tabs.push_back(std::move(tab));
            }
        }
        out.push_back(std::move(merged));
    }
    // A group remembered several times is kept once, in its first (fullest) form.
    std::set<Uuid> added;
    for (const auto& [id, group] : gone) {
        // Skips groups already merged above, and `added` keeps only the first of repeated UUIDs.
        if (!liveIDs.contains(id) && added.insert(id).second) {
            out.push_back(group);
        }
    }
    return out;
}

} // namespace corvane::core
