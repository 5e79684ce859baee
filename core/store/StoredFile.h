#pragma once

#include "core/common/Json.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The common handling of Corvane's stored JSON files: their text, whole-file saving and the moving aside
// of a file that cannot be used.
namespace corvane::core {

enum class JsonLayout {
    compact,      // no whitespace, keys in the order written ("state.json")
    prettySorted, // two-space indentation, one member or element per line, keys sorted at every level
};

// The text of a document. JSON has no form for a number that is not finite: such a number throws
// CorvaneError rather than being written as null.
std::string storedJsonText(const json::Json& document, JsonLayout layout);

// storedJsonText, then writeFileAtomically. Throws CorvaneError.
void saveStoredJson(const std::filesystem::path& file, const json::Json& document, JsonLayout layout);

// "settings.json" -> "settings.broken-N.json" in the same folder, N the whole seconds since 1970 of `now`.
std::filesystem::path brokenFilePath(const std::filesystem::path& file,
                                     std::chrono::system_clock::time_point now);

// The whole content of `file`, or nothing when it is missing or cannot be read. An item that exists but
// cannot be read is never left to be replaced by the next save: it is moved to a free broken name (never
// over another item; "broken-N-2" and so on when the broken name is taken), N from `now` or else from the
// item's last change, and `unreadableLine` + that path + " (" + the error + ")" goes to the system log. If
// it cannot be moved it stays, that is logged, and writeFileAtomically refuses to replace it.
std::optional<std::string> readStoredFile(const std::filesystem::path& file,
                                          std::optional<std::chrono::system_clock::time_point> now,
                                          std::string_view unreadableLine);

// Reads `file` and hands its bytes to `decode`, which throws when they are not a valid document.
// Missing: false, silently. Unreadable: readStoredFile with `brokenLine`, and false. Undecodable: moved to
// brokenFilePath unless that name is taken, then `brokenLine` + that path + " (" + the error + ")" to the
// system log, and false.
bool loadStoredFile(const std::filesystem::path& file, std::chrono::system_clock::time_point now,
                    std::string_view brokenLine, const std::function<void(const std::string& bytes)>& decode);

// The groups that pass their load-time check (`sanitized`, found by argument-dependent lookup), repaired,
// in order.
template <class Group> std::vector<Group> sanitizedGroups(const std::vector<Group>& groups) {
    std::vector<Group> kept;
    for (const auto& group : groups) {
        if (auto repaired = sanitized(group)) {
            kept.push_back(std::move(*repaired));
        }
    }
    return kept;
}

// A document with `groups` read whole, decoded and sanitised; nothing when it is missing, unreadable
// (set aside by readStoredFile) or undecodable (left in place, not logged): nothing saved.
template <class Document>
std::optional<Document> loadGroupsDocument(const std::filesystem::path& url,
                                           std::string_view unreadableLine) {
    const std::optional<std::string> bytes = readStoredFile(url, std::nullopt, unreadableLine);
    if (!bytes) {
        return std::nullopt;
    }
    Document document;
    try {
        document = json::decodeAs<Document>(json::parse(*bytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    document.groups = sanitizedGroups(document.groups);
    return document;
}

} // namespace corvane::core
