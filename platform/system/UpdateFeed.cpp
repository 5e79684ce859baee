/*
 * Parses the update feed's JSON and compares dotted versions. parseFeed accepts a version only
 * when versionParts can split it and a page only when isWebPage allows it, so every offered
 * version can be compared. isNewerVersion pads both part lists to a fixed length and compares them
 * element by element.
 */
#include "platform/system/UpdateFeed.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <vector>

namespace platform::updates {

namespace {
// Versions of more than eight parts are refused, so both can be padded to this one length.
constexpr std::size_t versionPartsMax = 8;

std::optional<std::vector<unsigned long>> versionParts(std::string_view text) {
    std::vector<unsigned long> parts;
    while (true) {
        unsigned long value = 0;
        // from_chars refuses an empty part, a sign or a value too large for unsigned long, so "",
        // "1..2", "1." and "-1" all fail.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || parts.size() == versionPartsMax) {
            return std::nullopt;
        }
        parts.push_back(value);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (text.empty()) {
            return parts;
        }
        // "1.2a" stops at "a" and is refused.
        if (text.front() != '.') {
            return std::nullopt;
        }
        text.remove_prefix(1);
    }
}

// Only a web address is offered, never a local file or a script, and never one with spaces or controls.
bool isWebPage(std::string_view url) {
    for (unsigned char c : url) {
        // Bytes of 0x80 and above pass this check.
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return url.starts_with("https://") || url.starts_with("http://");
}
} // namespace

std::optional<bool> isNewerVersion(std::string_view candidate, std::string_view current) {
    auto a = versionParts(candidate);
    auto b = versionParts(current);
    if (!a || !b) {
        return std::nullopt;
    }
    // "1.10" against "1.9.3" compares [1,10,0,…] with [1,9,3,…]: 10 > 9 gives true. Equal versions
    // give false.
    a->resize(versionPartsMax, 0);
    b->resize(versionPartsMax, 0);
    return *a > *b;
}

std::variant<UpdateInfo, std::string> parseFeed(std::string_view text) {
    // Malformed text gives a discarded value, which fails the object check below instead of
    // throwing.
    const auto feed = nlohmann::json::parse(text, nullptr, /*allow_exceptions*/ false);
    if (!feed.is_object()) {
        return std::string("the feed is not a JSON object");
    }
    const auto version = feed.find("version");
    const auto page = feed.find("page");
    if (version == feed.end() || !version->is_string() || !versionParts(version->get<std::string>())) {
        return std::string("the feed names no version");
    }
    if (page == feed.end() || !page->is_string() || !isWebPage(page->get<std::string>())) {
        return std::string("the feed names no web page for the download");
    }
    return UpdateInfo{version->get<std::string>(), page->get<std::string>()};
}

} // namespace platform::updates
