/*
 * Hashes window titles with salted SHA-256 through OpenSSL and strips the decorations applications
 * add to titles. Normalisation works on grapheme clusters. Each constant affix is prepared once as
 * an Affix, holding its cluster count and NFD form, and is compared against whole leading or
 * trailing clusters under canonical equivalence. normalizedTitle runs the steps in a fixed order:
 * bullet prefixes, trailing star, unread counter, then edit markers. Title keeps the text and its
 * clusters in step so clusters are recomputed only when a step changes the text.
 */
#include "core/text/TitleHash.h"

#include "core/common/CorvaneError.h"
#include "core/text/Unicode.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace corvane::core {

namespace {

using Characters = std::vector<std::string>; // user-perceived characters

// Tried in this order, each once, by normalizedTitle.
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

// A constant text that titles begin or end with, its characters counted and its canonical decomposition
// made once: normalising many titles in a row would otherwise do both for every title.
struct Affix {
    std::string_view text;
    std::size_t count;
    std::string decomposed;

    explicit Affix(std::string_view text)
        : text(text), count(unicode::graphemeCount(text)), decomposed(unicode::nfd(text)) {}
};

// The vector's range constructor builds each Affix through its explicit constructor from the
// string view.
template <std::size_t N> std::vector<Affix> affixes(const std::array<std::string_view, N>& texts) {
    return {texts.begin(), texts.end()};
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Canonically equivalent forms are equal; ASCII text is its own decomposition.
bool sameAs(const std::string& piece, const Affix& affix) {
    // Byte equality is tried first. An ASCII piece skips NFD, and a non-ASCII piece is decomposed
    // so that a precomposed and a decomposed "済" or "됨" compare equal.
    return piece == affix.text || (isAscii(piece) ? piece : unicode::nfd(piece)) == affix.decomposed;
}

// Begins and ends with compare whole characters, canonically equivalent forms being equal.
bool beginsWith(const Characters& chars, const Affix& prefix) {
    // Compares the first `count` clusters, not bytes, so a bullet followed by a combining mark
    // forms a different cluster and does not match.
    return chars.size() >= prefix.count && sameAs(joined(chars, 0, prefix.count), prefix);
}

bool endsWith(const Characters& chars, const Affix& suffix) {
    return chars.size() >= suffix.count &&
           sameAs(joined(chars, chars.size() - suffix.count, chars.size()), suffix);
}

std::string withoutPrefix(const Characters& chars, const Affix& prefix) {
    return joined(chars, prefix.count, chars.size());
}

std::string withoutSuffix(const Characters& chars, const Affix& suffix) {
    // Callers check endsWith first, so `count` never exceeds the number of clusters.
    return joined(chars, 0, chars.size() - suffix.count);
}

bool isNumericCharacter(const std::string& character) {
    const std::u32string s = unicode::scalars(character);
    return !s.empty() && unicode::isNumeric(s.front());
}

// "(3) Inbox" -> "Inbox"; "()" and "(a1)" stay.
std::string withoutCounter(const std::string& text, const Characters& chars) {
    static const Affix open("(");
    if (!beginsWith(chars, open)) {
        return text;
    }
    // Only the first ")" cluster after the "(" is considered: "(1)(2) X" becomes "(2) X".
    for (std::size_t close = 1; close < chars.size(); ++close) {
        if (chars[close] != ")") {
            continue;
        }
        // close > 1 rejects "()". Every cluster between the parentheses must be numeric by its
        // first scalar. Example: "(12) Inbox" finds ")" at 3, "1" and "2" are numeric, and the
        // result is "Inbox".
        bool numeric = close > 1;
        for (std::size_t i = 1; numeric && i < close; ++i) {
            numeric = isNumericCharacter(chars[i]);
        }
        return numeric ? trimmed(joined(chars, close + 1, chars.size())) : text;
    }
    return text;
}

// "Report — Edited" -> "Report"; a marker without a dash before it stays.
std::string withoutEditMarker(const std::string& text, const Characters& chars, const Affix& marker) {
    static const std::vector<Affix> dashes = affixes(markerDashes);
    if (!endsWith(chars, marker)) {
        return text;
    }
    // Example: "Report — Edited" loses "Edited", giving "Report —", which ends with "—", giving
    // "Report". "ReportEdited" has no dash and stays whole.
    const std::string before = trimmed(withoutSuffix(chars, marker));
    const Characters beforeChars = unicode::graphemes(before);
    // The em dash is tried before the hyphen, and the first one that ends the text is removed.
    for (const Affix& dash : dashes) {
        if (endsWith(beforeChars, dash)) {
            return trimmed(withoutSuffix(beforeChars, dash));
        }
    }
    return text;
}

// The text and its characters, the characters made again only when the text changed.
class Title {
public:
    explicit Title(std::string text) : text_(std::move(text)), chars_(unicode::graphemes(text_)) {}
    const std::string& text() const { return text_; }
    const Characters& chars() const { return chars_; }
    void set(std::string text) {
        // An unchanged text keeps its clusters, which saves a segmentation on every step that
        // removes nothing.
        if (text != text_) {
            text_ = std::move(text);
            chars_ = unicode::graphemes(text_);
        }
    }

private:
    std::string text_;
    Characters chars_;
};

} // namespace

std::string titleHash(std::string_view text, std::string_view salt) {
    std::string input;
    input.reserve(salt.size() + text.size());
    // The salt comes first, with no separator, so the digest covers exactly the bytes salt + text.
    input.append(salt).append(text);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // Fetched once: looking the algorithm up costs as much as hashing a title.
    static const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> sha256(
        EVP_MD_fetch(nullptr, "SHA256", nullptr), &EVP_MD_free);
    if (!sha256 ||
        EVP_Digest(input.data(), input.size(), digest.data(), &length, sha256.get(), nullptr) != 1) {
        throw CorvaneError("SHA-256 is not available");
    }
    // SHA-256 gives 32 bytes, so 64 hex digits.
    return lowerHex(digest.data(), length);
}

std::string lowerHex(const unsigned char* bytes, std::size_t count) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        // High nibble first: the byte 0xA5 becomes "a5".
        out += hexDigits[bytes[i] >> 4];
        out += hexDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string normalizedTitle(std::string_view title) {
    static const std::vector<Affix> bullets = affixes(bulletPrefixes);
    static const std::vector<Affix> markers = affixes(editMarkers);
    static const Affix star("*");
    Title text(trimmed(title));
    // Each bullet is checked once, in order. "● • X" loses both bullets, but "• ● X" becomes "● X"
    // because "●" was checked before "•" was removed.
    for (const Affix& prefix : bullets) {
        if (beginsWith(text.chars(), prefix)) {
            text.set(trimmed(withoutPrefix(text.chars(), prefix)));
        }
    }
    // Runs after the bullets, so "*Draft*" loses the leading "*" as a bullet and the trailing one
    // here, giving "Draft".
    if (endsWith(text.chars(), star)) {
        text.set(trimmed(withoutSuffix(text.chars(), star)));
    }
    // The counter goes after the bullets so that "● (3) Inbox" becomes "Inbox".
    text.set(withoutCounter(text.text(), text.chars()));
    for (const Affix& marker : markers) {
        // Each marker is removed at most once, and only when a dash precedes it.
        text.set(withoutEditMarker(text.text(), text.chars(), marker));
    }
    return text.text();
}

} // namespace corvane::core
