#include "core/store/StoredFile.h"

#include "core/common/CorvaneError.h"
#include "core/store/AtomicFile.h"
#include "platform/system/SystemLog.h"

#include <cmath>
#include <exception>
#include <optional>

namespace fs = std::filesystem;

namespace corvane::core {

namespace {

// Attempts at a free name for an unreadable file when its broken name is taken.
constexpr int maxFreeNameAttempts = 1000;

// nlohmann's plain json keeps object keys in a sorted map: copying into it sorts every level.
nlohmann::json sortedCopy(const json::Json& value) {
    switch (value.type()) {
    case json::Json::value_t::object: {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, member] : value.items()) {
            out[key] = sortedCopy(member);
        }
        return out;
    }
    case json::Json::value_t::array: {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& element : value) {
            out.push_back(sortedCopy(element));
        }
        return out;
    }
    case json::Json::value_t::number_float:
        return value.get<double>();
    case json::Json::value_t::number_integer:
        return value.get<std::int64_t>();
    case json::Json::value_t::number_unsigned:
        return value.get<std::uint64_t>();
    case json::Json::value_t::string:
        return value.get<std::string>();
    case json::Json::value_t::boolean:
        return value.get<bool>();
    default:
        return nullptr;
    }
}

void requireFinite(const json::Json& value) {
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        throw CorvaneError("a number that is not finite cannot be written as JSON");
    }
    if (value.is_structured()) {
        for (const auto& element : value) {
            requireFinite(element);
        }
    }
}

bool occupied(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

std::optional<fs::path> freeBrokenPath(const fs::path& file, std::chrono::system_clock::time_point now) {
    fs::path candidate = brokenFilePath(file, now);
    for (int k = 2; occupied(candidate); ++k) {
        if (k > maxFreeNameAttempts) {
            return std::nullopt;
        }
        candidate = brokenFilePath(file, now);
        candidate.replace_extension(); // drop ".json"
        candidate += "-" + std::to_string(k) + ".json";
    }
    return candidate;
}

// When no time is given, an unreadable item is named after its own last change.
std::chrono::system_clock::time_point lastWritten(const fs::path& file) {
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    if (ec) {
        return {};
    }
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(written));
}

void logLine(std::string_view start, const fs::path& path, std::string_view why) {
    platform::system::log(std::string(start) + path.string() + " (" + std::string(why) + ")");
}

} // namespace

std::string storedJsonText(const json::Json& document, JsonLayout layout) {
    requireFinite(document);
    // A text that is not valid UTF-8 (a window title or a file name can be any bytes) has no JSON form
    // either; it fails the save like any other error instead of escaping as the library's own exception.
    try {
        switch (layout) {
        case JsonLayout::compact:
            return document.dump();
        case JsonLayout::prettySorted:
            return sortedCopy(document).dump(2);
        }
        return document.dump();
    } catch (const nlohmann::json::exception& e) {
        throw CorvaneError(std::string("cannot be written as JSON: ") + e.what());
    }
}

void saveStoredJson(const fs::path& file, const json::Json& document, JsonLayout layout) {
    writeFileAtomically(file, storedJsonText(document, layout));
}

fs::path brokenFilePath(const fs::path& file, std::chrono::system_clock::time_point now) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    fs::path broken = file;
    broken.replace_extension("broken-" + std::to_string(seconds) + ".json");
    return broken;
}

std::optional<std::string> readStoredFile(const fs::path& file,
                                          std::optional<std::chrono::system_clock::time_point> now,
                                          std::string_view unreadableLine) {
    FileRead read = readWholeFile(file);
    switch (read.status) {
    case FileRead::Status::read:
        return std::move(read.bytes);
    case FileRead::Status::missing:
        return std::nullopt;
    case FileRead::Status::unreadable:
        break;
    }
    // Never treated as empty: the next save would replace what may be the user's only copy.
    std::error_code ec;
    const std::optional<fs::path> aside = freeBrokenPath(file, now ? *now : lastWritten(file));
    if (aside) {
        fs::rename(file, *aside, ec);
    }
    if (!aside || ec) {
        logLine("Corvane: 읽을 수 없는 파일을 옮기지 못해 그대로 둠 ", file,
                read.error + (ec ? "; " + ec.message() : std::string()));
    } else {
        logLine(unreadableLine, *aside, read.error);
    }
    return std::nullopt;
}

bool loadStoredFile(const fs::path& file, std::chrono::system_clock::time_point now,
                    std::string_view brokenLine,
                    const std::function<void(const std::string& bytes)>& decode) {
    const std::optional<std::string> bytes = readStoredFile(file, now, brokenLine);
    if (!bytes) {
        return false;
    }
    try {
        decode(*bytes);
        return true;
    } catch (const std::exception& e) {
        // Moving never replaces an item already under the broken name; the file then stays in place.
        const fs::path aside = brokenFilePath(file, now);
        if (!occupied(aside)) {
            std::error_code ignored;
            fs::rename(file, aside, ignored);
        }
        logLine(brokenLine, aside, e.what());
        return false;
    }
}

} // namespace corvane::core
