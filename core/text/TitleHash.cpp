#include "core/text/TitleHash.h"

#include "core/common/CorvaneError.h"
#include "core/text/Unicode.h"

#include <openssl/evp.h>

#include <array>
#include <string>
#include <vector>

namespace corvane::core {

namespace {

using Characters = std::vector<std::string>; // user-perceived characters

constexpr std::array<std::string_view, 3> bulletPrefixes{"\u25CF", "\u2022", "*"};
constexpr std::array<std::string_view, 3> editMarkers{"Edited", "편집됨", "編集済み"};
constexpr std::array<std::string_view, 2> markerDashes{"\u2014", "-"};

std::string trimmed(std::string_view text) {
    return unicode::trimmedBlanks(text);
}

std::string joined(const Characters& chars, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        out += chars[i];
    }
    return out;
}

// Begins and ends with compare whole characters, canonically equivalent forms being equal.
bool beginsWith(const Characters& chars, std::string_view prefix) {
    const std::size_t n = unicode::graphemeCount(prefix);
    return chars.size() >= n && unicode::canonicallyEqual(joined(chars, 0, n), prefix);
}

bool endsWith(const Characters& chars, std::string_view suffix) {
    const std::size_t n = unicode::graphemeCount(suffix);
    return chars.size() >= n &&
           unicode::canonicallyEqual(joined(chars, chars.size() - n, chars.size()), suffix);
}

std::string withoutPrefix(const Characters& chars, std::string_view prefix) {
    return joined(chars, unicode::graphemeCount(prefix), chars.size());
}

std::string withoutSuffix(const Characters& chars, std::string_view suffix) {
    return joined(chars, 0, chars.size() - unicode::graphemeCount(suffix));
}

bool isNumericCharacter(const std::string& character) {
    const std::u32string s = unicode::scalars(character);
    return !s.empty() && unicode::isNumeric(s.front());
}

// "(3) Inbox" -> "Inbox"; "()" and "(a1)" stay.
std::string withoutCounter(const std::string& text) {
    const Characters chars = unicode::graphemes(text);
    if (!beginsWith(chars, "(")) {
        return text;
    }
    for (std::size_t close = 1; close < chars.size(); ++close) {
        if (chars[close] != ")") {
            continue;
        }
        bool numeric = close > 1;
        for (std::size_t i = 1; numeric && i < close; ++i) {
            numeric = isNumericCharacter(chars[i]);
        }
        return numeric ? trimmed(joined(chars, close + 1, chars.size())) : text;
    }
    return text;
}

// "Report — Edited" -> "Report"; a marker without a dash before it stays.
std::string withoutEditMarker(const std::string& text, std::string_view marker) {
    const Characters chars = unicode::graphemes(text);
    if (!endsWith(chars, marker)) {
        return text;
    }
    const std::string before = trimmed(withoutSuffix(chars, marker));
    const Characters beforeChars = unicode::graphemes(before);
    for (std::string_view dash : markerDashes) {
        if (endsWith(beforeChars, dash)) {
            return trimmed(withoutSuffix(beforeChars, dash));
        }
    }
    return text;
}

} // namespace

std::string titleHash(std::string_view text, std::string_view salt) {
    std::string input;
    input.reserve(salt.size() + text.size());
    input.append(salt).append(text);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw CorvaneError("SHA-256 is not available");
    }
    return lowerHex(digest.data(), length);
}

std::string lowerHex(const unsigned char* bytes, std::size_t count) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        out += hexDigits[bytes[i] >> 4];
        out += hexDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string normalizedTitle(std::string_view title) {
    std::string text = trimmed(title);
    for (std::string_view prefix : bulletPrefixes) {
        const Characters chars = unicode::graphemes(text);
        if (beginsWith(chars, prefix)) {
            text = trimmed(withoutPrefix(chars, prefix));
        }
    }
    if (const Characters chars = unicode::graphemes(text); endsWith(chars, "*")) {
        text = trimmed(withoutSuffix(chars, "*"));
    }
    text = withoutCounter(text);
    for (std::string_view marker : editMarkers) {
        text = withoutEditMarker(text, marker);
    }
    return text;
}

} // namespace corvane::core
