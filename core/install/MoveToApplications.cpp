/*
 * Works out where an install should offer the move to the Applications folder, which mounted
 * volume to detach afterwards, the shell script that relaunches the moved copy, and how two bundle
 * versions compare. The first three are each a single check or string build; isNewerVersion splits
 * both texts at dots with versionParts and compares them part by part, using allDigits to choose
 * between compareNumbers and plain text order.
 */
#include "core/install/MoveToApplications.h"

#include <algorithm>
#include <vector>

namespace corvane::core {

namespace {
// Keeps empty parts, so "1..2" gives "1", "", "2" and an empty text gives one empty part.
std::vector<std::string_view> versionParts(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto dot = text.find('.', start);
        parts.push_back(
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

bool allDigits(std::string_view part) {
    return !part.empty() &&
           std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers compared without converting them, so no length overflows: leading zeros off, then length, then
// text.
int compareNumbers(std::string_view a, std::string_view b) {
    // An all-zero part becomes empty, so "00" and "0" compare equal.
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}
} // namespace

bool runsFromTemporaryPlace(std::string_view path) {
    return path.starts_with("/Volumes/") || path.find("/AppTranslocation/") != std::string_view::npos;
}

std::optional<std::string> volumeOfBundle(const std::filesystem::path& bundle) {
    std::vector<std::string> parts;
    // An absolute path iterates as "/" first, so "/Volumes/Disk/App.app" gives "/", "Volumes",
    // "Disk", "App.app" and the result "/Volumes/Disk".
    for (const auto& part : bundle) {
        parts.push_back(part.string());
    }
    if (parts.size() < 3 || parts[1] != "Volumes" || parts[2].empty()) {
        return std::nullopt;
    }
    return "/Volumes/" + parts[2];
}

std::string relaunchScript(int pid) {
    // The pid is polled every 0.2 s with signal 0, which only tests that the process exists; when
    // no volume is passed the script exits right after opening the bundle.
    return "while kill -0 " + std::to_string(pid) +
           " 2>/dev/null; do sleep 0.2; done; /usr/bin/open \"$1\"; [ -n \"$2\" ] || exit 0; "
           "for i in 1 2 3 4 5 6 7 8 9 10; do sleep 1; /usr/bin/hdiutil detach -quiet \"$2\" && exit 0; done";
}

bool isNewerVersion(std::string_view candidate, std::string_view than) {
    if (candidate.empty()) {
        return false;
    }
    const auto a = versionParts(candidate);
    const auto b = versionParts(than);
    // The shorter version is padded with "0", so "1.0" and "1" end equal and the result is false;
    // "1.10" against "1.9" is newer because "10" is longer than "9".
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string_view x = i < a.size() ? a[i] : "0";
        const std::string_view y = i < b.size() ? b[i] : "0";
        const int order = allDigits(x) && allDigits(y) ? compareNumbers(x, y) : x.compare(y);
        if (order != 0) {
            return order > 0;
        }
    }
    return false;
}

} // namespace corvane::core
