/*
 * Finds this program's crash reports in a folder and turns one into a short text summary.
 * isOwnCrashReport filters by file name, and newestCrashReport picks the latest matching file
 * written after a given time. crashSummary treats everything after the first line as JSON. It
 * writes a header line with the exception type, the signal and the CPU type, then up to
 * crashSummaryFrames frames of the faulting thread. Parsing never throws: malformed JSON, a
 * missing or malformed thread list or an out-of-range faulting thread give nothing, while smaller
 * gaps show as "?".
 */
#include "core/report/CrashReports.h"

#include <nlohmann/json.hpp>

#include <system_error>
#include <vector>

namespace corvane::core {

using nlohmann::json;

namespace {

bool hasPrefix(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix never matches.
    return text.substr(0, prefix.size()) == prefix;
}

// The array under `key` when every element is an object, else empty.
std::vector<json> objects(const json& parent, const char* key) {
    auto found = parent.find(key);
    if (found == parent.end() || !found->is_array()) {
        return {};
    }
    // One non-object element empties the whole result rather than being skipped.
    for (const auto& element : *found) {
        if (!element.is_object()) {
            return {};
        }
    }
    return found->get<std::vector<json>>();
}

std::optional<std::string> stringAt(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

// The value is returned as JSON so its callers can tell an unsigned number from a signed one
// before range-checking it.
std::optional<json> integerAt(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace

bool isOwnCrashReport(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    // The extension is whatever follows the last dot, matched case-sensitively: "Corvane-x.ips"
    // matches, "Corvane-x.IPS" does not.
    const auto extension = fileName.substr(dot + 1);
    return (extension == "ips" || extension == "crash") &&
           (hasPrefix(fileName, "Corvane-") || hasPrefix(fileName, "CorvaneGuardian-"));
}

std::optional<std::filesystem::path> newestCrashReport(std::optional<std::filesystem::file_time_type> after,
                                                       const std::filesystem::path& folder) {
    // Without a reference time, nothing counts as new.
    if (!after) {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> newest;
    auto newestTime = std::filesystem::file_time_type::min();
    std::error_code error;
    // An iteration error ends the scan and keeps the best file found so far; an unreadable folder
    // gives nothing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!isOwnCrashReport(it->path().filename().string())) {
            continue;
        }
        std::error_code timeError;
        const auto modified = it->last_write_time(timeError);
        // Only files written strictly after `after` count, and a file whose time cannot be read is
        // skipped.
        if (timeError || modified <= *after) {
            continue;
        }
        // With equal times, the first file the iteration meets is kept.
        if (!newest || modified > newestTime) {
            newest = it->path();
            newestTime = modified;
        }
    }
    return newest;
}

std::optional<std::string> crashSummary(std::string_view text) {
    const auto lineFeed = text.find('\n');
    if (lineFeed == std::string_view::npos) {
        return std::nullopt;
    }
    // With exceptions off, bad JSON yields a discarded value, which the object check below
    // rejects.
    const json report = json::parse(text.substr(lineFeed + 1), nullptr, /*allow_exceptions*/ false);
    if (!report.is_object()) {
        return std::nullopt;
    }
    auto threads = report.find("threads");
    // Every thread must be an object, so that the faulting thread can be searched for frames.
    if (threads == report.end() || !threads->is_array() ||
        objects(report, "threads").size() != threads->size()) {
        return std::nullopt;
    }
    // A report without an integer faultingThread is read as thread 0.
    const auto faulting = integerAt(report, "faultingThread").value_or(json(0));
    if (faulting.is_number_unsigned()
            ? faulting.get<std::uint64_t>() >= threads->size()
            : faulting.get<std::int64_t>() < 0 || faulting.get<std::int64_t>() >= std::ssize(*threads)) {
        return std::nullopt;
    }
    const json& thread = (*threads)[faulting.get<std::size_t>()];

    std::vector<std::string> images;
    for (const auto& image : objects(report, "usedImages")) {
        // A missing name still takes a slot, so image indices in the frames keep lining up.
        images.push_back(stringAt(image, "name").value_or("?"));
    }
    std::string type = "?";
    std::string signal;
    if (auto exception = report.find("exception"); exception != report.end() && exception->is_object()) {
        type = stringAt(*exception, "type").value_or("?");
        signal = stringAt(*exception, "signal").value_or("");
    }
    // An absent signal leaves two spaces between the type and the CPU type.
    std::string out = type + " " + signal + " " + stringAt(report, "cpuType").value_or("?");

    const auto frames = objects(thread, "frames");
    for (std::size_t i = 0; i < frames.size() && i < crashSummaryFrames; ++i) {
        const auto& frame = frames[i];
        std::string image = "?";
        // A missing, non-integer or out-of-range imageIndex shows as "?".
        if (auto index = integerAt(frame, "imageIndex")) {
            if (index->is_number_unsigned()
                    ? index->get<std::uint64_t>() < images.size()
                    : index->get<std::int64_t>() >= 0 && index->get<std::int64_t>() < std::ssize(images)) {
                image = images[index->get<std::size_t>()];
            }
        }
        const auto offset = integerAt(frame, "imageOffset").value_or(json(0));
        // Example: a frame with no fields prints as "0 ? +0 " at position 0.
        out += "\n" + std::to_string(i) + " " + image + " +" + offset.dump() + " " +
               stringAt(frame, "symbol").value_or("");
    }
    return out;
}

} // namespace corvane::core
