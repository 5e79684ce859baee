#pragma once

#include "core/common/Json.h"
#include "core/common/Uuid.h"
#include "core/model/TabGroup.h"
#include "core/store/SavedGroup.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::core {

// How long after an application's launch its new windows are left to a session restore that awaits them.
inline constexpr double launchRestoreSeconds = 3.0;
// How long after the session file was read its groups are tried again.
inline constexpr double restoreRetrySeconds = 600.0;

// "session.json": the groups of the last run, kept so that they can be formed again after a relaunch,
// with the salt of their title hashes. No window title is ever written to it in readable form.
struct SessionFile {
    using Date = std::chrono::system_clock::time_point;

    Date savedAt;
    // The engine's groups first, then those still waiting to be restored.
    std::vector<SavedGroup> groups;
    // 32 lower-case hexadecimal digits; a file written by save always has one.
    std::optional<std::string> salt;

    SessionFile() = default;
    SessionFile(Date savedAt, std::vector<SavedGroup> groups, std::optional<std::string> salt)
        : savedAt(savedAt), groups(std::move(groups)), salt(std::move(salt)) {}

    // $HOME/Library/Application Support/Corvane/session.json; reading it creates nothing.
    static std::filesystem::path file();
    // 16 bytes from the system's secure random source as 32 lower-case hexadecimal digits.
    static std::string newSalt();

    // The content, repaired, or nothing, which means nothing saved. Never throws.
    // A file that exists but cannot be read is set aside first, so that the next save cannot replace it.
    static std::optional<SessionFile> load(const std::filesystem::path& url);
    // Writes hidingTitles() pretty printed with sorted keys, atomically; the value itself is unchanged.
    // Throws CorvaneError.
    void save(const std::filesystem::path& url) const;
    // A copy with a salt (its own or a new one) whose tabs carry hashes instead of titles.
    SessionFile hidingTitles() const;

    friend bool operator==(const SessionFile&, const SessionFile&) = default;
};

// "savedAt" as seconds since 2001-01-01 00:00 UTC, "groups", "salt" when present.
json::Json encode(const SessionFile& session);
void decode(const json::Json& j, SessionFile& out);

// Whether stored window numbers and process identifiers still mean anything: saved strictly after boot.
bool sameBoot(SessionFile::Date savedAt, SessionFile::Date bootTime);

// The file's groups, without process identifiers and window numbers unless saved during this boot.
std::vector<SavedGroup> groupsToRestore(const SessionFile& session, SessionFile::Date bootTime);

// The live groups as stored, each merged into its remembered fuller form when there is one (the
// remembered tabs, then the live tabs it lacks), followed by the remembered groups that are no longer
// live. Where an identifier is remembered more than once, its first entry counts.
std::vector<SavedGroup> keepingGone(const std::vector<TabGroup>& live,
                                    const std::vector<std::pair<Uuid, SavedGroup>>& gone);

} // namespace corvane::core
