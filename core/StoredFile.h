#pragma once

#include "core/Json.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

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

// Reads `file` and hands its bytes to `decode`, which throws when they are not a valid document.
// Missing: false, silently. Undecodable: moved to brokenFilePath (a failed move is ignored), then one line
// `brokenLine` + that path + " (" + the error + ")" to the system log, and false. Unreadable: moved aside
// the same way but never over an existing item (a free "broken-N-k" name is taken instead), logged the
// same way, and false; if it cannot be moved it stays, is logged, and writeFileAtomically refuses to
// replace it.
bool loadStoredFile(const std::filesystem::path& file, std::chrono::system_clock::time_point now,
                    std::string_view brokenLine, const std::function<void(const std::string& bytes)>& decode);

} // namespace corvane::core
