/*
 * Converts text between UTF-8, Unicode scalars and ICU's UTF-16 strings, and builds grapheme
 * splitting, canonical normalization, search folding and single-scalar property tests on ICU. Text
 * enters ICU through toIcu or U8_NEXT and leaves through fromIcu or U8_APPEND, with malformed
 * input turned into U+FFFD on the way. Grapheme splitting skips ICU for pure ASCII and otherwise
 * clones one break iterator that is made once and kept in a function-local static. If a normalizer
 * cannot be obtained, the call throws; if normalizing itself fails, the text is used as it was.
 */
#include "core/text/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace corvane::core::unicode {

namespace {

// ICU's fromUTF8 turns each malformed byte sequence into U+FFFD, so the result is always valid
// UTF-16.
icu::UnicodeString toIcu(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string fromIcu(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// The returned instance is an ICU singleton owned by ICU, so callers keep a reference and never
// delete it.
const icu::Normalizer2& normalizer(bool compose) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n =
        compose ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || n == nullptr) {
        throw std::runtime_error("ICU normaliser unavailable");
    }
    return *n;
}

// When normalizing fails, the input comes back unchanged, so callers never see an error, only text
// that may not be normalized.
std::string normalize(std::string_view s, bool compose) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = normalizer(compose).normalize(toIcu(s), status);
    if (U_FAILURE(status)) {
        return std::string(s);
    }
    return fromIcu(out);
}

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// In ASCII the only character of more than one code point is CR LF; sparing the break iterator there
// matters when many titles are normalised in a row.
std::vector<std::string> asciiGraphemes(std::string_view s) {
    std::vector<std::string> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A CR is joined only to a directly following LF: "a\r\nb" gives "a", "\r\n", "b", while
        // "\n\r" stays two clusters.
        const std::size_t length = s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
        out.emplace_back(s.substr(i, length));
        // Skips the LF of a pair; the loop's own increment then moves past the cluster.
        i += length - 1;
    }
    return out;
}

} // namespace

// Every scalar takes at least one byte, so the byte count bounds the result's length.
std::u32string scalars(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    int32_t i = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    while (i < length) {
        UChar32 c = 0;
        // U8_NEXT moves i past a malformed sequence and sets c negative; each such sequence
        // becomes one U+FFFD.
        U8_NEXT(bytes, i, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

std::string utf8(char32_t c) {
    std::string out;
    uint8_t buffer[4];
    int32_t n = 0;
    UBool error = false;
    U8_APPEND(buffer, n, 4, static_cast<UChar32>(c), error);
    // When U8_APPEND reports an error, the three UTF-8 bytes of U+FFFD are returned in place of
    // the scalar.
    if (error) {
        return "\xEF\xBF\xBD";
    }
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    return out;
}

std::string utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        out += utf8(c);
    }
    return out;
}

std::vector<std::string> graphemes(std::string_view s) {
    std::vector<std::string> out;
    // Empty text gives no clusters at all rather than one empty cluster.
    if (s.empty()) {
        return out;
    }
    if (isAscii(s)) {
        return asciiGraphemes(s);
    }
    icu::UnicodeString text = toIcu(s);
    // Making an iterator reads its rules anew each time; a copy of one made once shares them.
    static const std::unique_ptr<const icu::BreakIterator> made = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<const icu::BreakIterator> first(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(first);
    }();
    // If making the iterator failed once, made stays null for the process and every later
    // non-ASCII call throws.
    if (!made) {
        throw std::runtime_error("ICU character break iterator unavailable");
    }
    // Each call works on its own clone, because setText and next change the iterator's position
    // while the shared one stays const.
    std::unique_ptr<icu::BreakIterator> it(made->clone());
    if (!it) {
        throw std::runtime_error("ICU character break iterator unavailable");
    }
    it->setText(text);
    int32_t start = it->first();
    // Consecutive boundaries bound each cluster: for "e" followed by U+0301 and then "x", the
    // boundaries 0, 2, 3 give two clusters.
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        out.push_back(fromIcu(text.tempSubStringBetween(start, end)));
    }
    return out;
}

std::size_t graphemeCount(std::string_view s) {
    return graphemes(s).size();
}

// The whole text is split even when n is small; n of 0 gives "", and an n above the count gives
// the whole text.
std::string graphemePrefix(std::string_view s, std::size_t n) {
    std::string out;
    std::size_t count = 0;
    for (auto& g : graphemes(s)) {
        if (count++ == n) {
            break;
        }
        out += g;
    }
    return out;
}

std::string nfc(std::string_view s) {
    return normalize(s, true);
}
std::string nfd(std::string_view s) {
    return normalize(s, false);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    // Identical bytes return early; otherwise both NFD forms are compared, so precomposed U+00E9
    // equals "e" followed by U+0301.
    return a == b || nfd(a) == nfd(b);
}

std::string foldForSearch(std::string_view s) {
    // Compatibility decomposition folds width (full-width and half-width forms), then combining marks
    // (diacritics) are dropped, the rest is composed again and case is folded without locale. Composing
    // again keeps a Hangul syllable whole: decomposed, "가" would occur inside "각".
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status) || nfkd == nullptr) {
        throw std::runtime_error("ICU normaliser unavailable");
    }
    icu::UnicodeString decomposed = nfkd->normalize(toIcu(s), status);
    if (U_FAILURE(status)) {
        // When decomposing fails, the raw text is stripped and composed instead.
        decomposed = toIcu(s);
    }
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        // An unpaired surrogate comes back as itself and U16_LENGTH counts it as one unit, so the
        // loop always advances.
        UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        // Only nonspacing marks (Mn) are dropped; spacing (Mc) and enclosing (Me) marks stay.
        if (u_charType(c) != U_NON_SPACING_MARK) {
            stripped.append(c);
        }
    }
    // The status is reset because an ICU call given a status that already holds a failure does
    // nothing.
    status = U_ZERO_ERROR;
    icu::UnicodeString composed = normalizer(true).normalize(stripped, status);
    if (U_FAILURE(status)) {
        composed = stripped;
    }
    composed.foldCase(U_FOLD_CASE_DEFAULT);
    return fromIcu(composed);
}

bool containsFolded(std::string_view haystack, std::string_view needle) {
    // An empty needle matches without folding; a non-empty needle that folds to "" (say, only
    // combining marks) also matches, since find("") finds position 0.
    if (needle.empty()) {
        return true;
    }
    return foldForSearch(haystack).find(foldForSearch(needle)) != std::string::npos;
}

bool isControl(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR;
}
bool isFormat(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR;
}
bool isSpaceSeparator(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}
bool isWhiteSpace(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}
bool isNumeric(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}
bool isLineBreakScalar(char32_t c) {
    // U+000A..U+000D covers LF, VT, FF and CR.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Only tabs and Zs are trimmed, so "\t a \n" becomes "a \n"; the round trip through scalars also
// turns invalid bytes into U+FFFD.
std::string trimmedBlanks(std::string_view text) {
    const auto isBlank = [](char32_t c) { return c == U'\t' || isSpaceSeparator(c); };
    const std::u32string s = scalars(text);
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && isBlank(s[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(s[end - 1])) {
        --end;
    }
    return utf8(std::u32string_view(s).substr(begin, end - begin));
}

} // namespace corvane::core::unicode
