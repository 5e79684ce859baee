/*
 * Holds the app's localized texts and formats them. fromFiles parses one JSON object per language:
 * en, ko and ja texts go into TextTriple entries spread over four tables by key prefix, and every
 * other language into a per-language overlay keyed the same way. text() picks the requested
 * language's string, falls back to English and then to the key itself, and fills printf-style
 * placeholders through formatText, which writes the locale's decimal separator. problems()
 * cross-checks every language against English for missing, empty or differently formatted texts.
 * The process-wide language sits in an atomic, and the preferred-languages callback sits behind a
 * mutex.
 */
#include "core/L10n.h"

#include "core/Json.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <regex>
#include <set>

namespace corvane::core {

namespace {

// Positions in L10nTables::tables; tableCount must match the number of enumerators, since
// fromFiles sizes the vector with it.
enum class TableIndex : std::size_t { main = 0, tabStrip = 1, spare = 2, dragInput = 3 };
constexpr std::size_t tableCount = 4;

// en, ko and ja are stored in TextTriple fields; every other real language goes to an overlay.
bool isBaseLanguage(Language language) {
    return language == Language::en || language == Language::ko || language == Language::ja;
}

// The languages whose texts live in an overlay rather than in the base triples.
std::vector<Language> overlayLanguages() {
    std::vector<Language> out;
    for (Language language : allLanguages) {
        if (language != Language::system && !isBaseLanguage(language)) {
            out.push_back(language);
        }
    }
    return out;
}

// Routes a key by prefix: "tabBar." and "tabFinder." keys go to tabStrip, "input." keys to
// dragInput, all others to main; so "tabFinder.search" lands at position 1.
TableIndex tableFor(std::string_view key) {
    if (key.starts_with("tabBar.") || key.starts_with("tabFinder.")) {
        return TableIndex::tabStrip;
    }
    if (key.starts_with("input.")) {
        return TableIndex::dragInput;
    }
    return TableIndex::main;
}

// The member of a triple that holds the language's text; none for an overlay language.
template <class Triple> auto tripleMember(Triple& triple, Language language) -> decltype(&triple.en) {
    switch (language) {
    case Language::ko:
        return &triple.ko;
    case Language::en:
        return &triple.en;
    case Language::ja:
        return &triple.ja;
    default:
        return nullptr;
    }
}

// One printf placeholder found in a text.
struct Placeholder {
    std::size_t position = 0;
    std::size_t length = 0;
    std::optional<std::size_t> argumentNumber; // the "n" of "%n$", counted from 1
    std::string spec;                          // flags, width, precision, length and conversion
    // spec is never empty, because the pattern always ends in a conversion character.
    char conversion() const { return spec.back(); }
    bool isPercent() const { return conversion() == '%'; }
};

std::vector<Placeholder> findPlaceholders(std::string_view text) {
    // Compiled once. Group 1 captures the digits of an explicit argument number, group 2 the rest
    // of the placeholder; "%%" also matches, with '%' as its conversion.
    static const std::regex pattern(
        R"(%(?:(\d+)\$)?([-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|q|z|t|j)?[@dDiuUxXoOfFeEgGcCsSpaA%]))");
    std::vector<Placeholder> out;
    // Copied because std::sregex_iterator walks std::string iterators.
    const std::string owned(text);
    for (auto it = std::sregex_iterator(owned.begin(), owned.end(), pattern); it != std::sregex_iterator();
         ++it) {
        const std::smatch& match = *it;
        Placeholder placeholder;
        placeholder.position = static_cast<std::size_t>(match.position(0));
        placeholder.length = static_cast<std::size_t>(match.length(0));
        if (match[1].matched) {
            std::size_t number = 0;
            const std::string digits = match[1].str();
            // If the digits overflow size_t, from_chars leaves number at 0.
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
            placeholder.argumentNumber = number;
        }
        placeholder.spec = match[2].str();
        out.push_back(std::move(placeholder));
    }
    return out;
}

// The placeholder that takes each argument, by argument slot. Unlike the sorted list this tells a text
// whose arguments are swapped from one that takes them in order.
std::vector<std::string> argumentSignature(std::string_view text) {
    // A map keeps slots ascending. "%2$@ got %1$d" and "%d for %@" both give {"1:d", "2:@"}, while
    // "%@ %d" gives {"1:@", "2:d"}.
    std::map<std::size_t, std::string> slots;
    std::size_t next = 0;
    for (const Placeholder& placeholder : findPlaceholders(text)) {
        if (placeholder.isPercent()) {
            continue;
        }
        // Unnumbered placeholders take slots 1, 2, 3 in turn; a numbered one uses its own number
        // without advancing that count, and a later placeholder on the same slot overwrites the
        // earlier spec.
        const std::size_t slot = placeholder.argumentNumber ? *placeholder.argumentNumber : ++next;
        slots[slot] = placeholder.spec;
    }
    std::vector<std::string> out;
    for (auto& [slot, spec] : slots) {
        out.push_back(std::to_string(slot) + ":" + spec);
    }
    return out;
}

// Asks ICU for the locale's decimal separator, for example "," for "de"; any ICU failure or an
// empty symbol yields ".".
std::string decimalSeparator(std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(
        icu::StringPiece(locale.data(), static_cast<int32_t>(locale.size())), status);
    if (U_FAILURE(status)) {
        return ".";
    }
    const icu::DecimalFormatSymbols symbols(icuLocale, status);
    if (U_FAILURE(status)) {
        return ".";
    }
    std::string out;
    symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(out);
    return out.empty() ? "." : out;
}

// Shortest decimal text that reads back as the same double, so 0.1 gives "0.1"; 64 characters hold
// any double in this form.
std::string shortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Reads the digits after the dot, so ".2f" gives 2 and "5f" gives none; the pattern only allows a
// dot followed by digits.
std::optional<int> precisionOf(const std::string& spec) {
    const auto dot = spec.find('.');
    if (dot == std::string::npos) {
        return std::nullopt;
    }
    int precision = 0;
    std::from_chars(spec.data() + dot + 1, spec.data() + spec.size(), precision);
    return precision;
}

} // namespace

// MARK: tables

L10nTables L10nTables::fromFiles(std::span<const L10nFile> files) {
    // All four tables exist from the start, so every TableIndex is a valid position even when no
    // file supplies a key for it.
    L10nTables out;
    out.tables.resize(tableCount);
    for (const L10nFile& file : files) {
        // Files whose language is unknown or system, whose JSON fails to parse, or whose top level
        // is not an object are skipped whole; non-string values are skipped one by one.
        const auto language = languageFromString(file.language);
        if (!language || *language == Language::system) {
            continue;
        }
        json::Json document;
        try {
            document = json::parse(file.json);
        } catch (const json::DecodeError&) {
            continue;
        }
        if (!document.is_object()) {
            continue;
        }
        for (const auto& [key, value] : document.items()) {
            if (!value.is_string()) {
                continue;
            }
            // A later file for the same language and key overwrites the earlier text.
            if (isBaseLanguage(*language)) {
                // operator[] creates an empty triple the first time a key is seen; the write below
                // cannot go through nullptr, since only en, ko and ja reach this branch.
                TextTriple& triple = out.tables[static_cast<std::size_t>(tableFor(key))][key];
                *tripleMember(triple, *language) = value.get<std::string>();
            } else {
                out.overlays[*language][key] = value.get<std::string>();
            }
        }
    }
    return out;
}

// Tries the tables in order and returns a pointer into the first one holding the key.
const TextTriple* L10nTables::find(std::string_view key) const {
    const std::string owned(key);
    for (const BaseTable& table : tables) {
        if (auto it = table.find(owned); it != table.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

std::string L10nTables::text(std::string_view key, Language language,
                             std::span<const L10nArgument> arguments) const {
    // Overlay texts are reached only through a key of the base tables, so a key known only to an
    // overlay shows as the key.
    const TextTriple* triple = find(key);
    if (triple == nullptr) {
        return std::string(key);
    }
    // Base languages read their own field, even when it is empty; overlay languages and system get
    // nullptr here and look in their overlay.
    const std::string* chosen = tripleMember(*triple, language);
    if (auto overlay = overlays.find(language); chosen == nullptr && overlay != overlays.end()) {
        if (auto it = overlay->second.find(std::string(key)); it != overlay->second.end()) {
            chosen = &it->second;
        }
    }
    // A missing or empty text falls back to English, and a key without any text shows as the key.
    if (chosen == nullptr || chosen->empty()) {
        chosen = &triple->en;
    }
    if (chosen->empty()) {
        return std::string(key);
    }
    // With no arguments the text is returned as stored, so a literal "%%" stays doubled.
    if (arguments.empty()) {
        return *chosen;
    }
    // The language's string form serves as the ICU locale for the decimal separator.
    return formatText(*chosen, arguments, toString(language));
}

std::vector<std::string> L10nTables::problems() const {
    // seen gathers keys across all tables, so a key present in two tables is reported on its
    // second sighting.
    std::set<std::string> seen;
    std::vector<std::string> lines;
    const std::vector<Language> overlayList = overlayLanguages();
    for (const BaseTable& table : tables) {
        for (const auto& [key, triple] : table) {
            if (seen.contains(key)) {
                lines.push_back("겹침 " + key);
            }
            seen.insert(key);
            if (triple.ko.empty() || triple.en.empty() || triple.ja.empty()) {
                lines.push_back("빈 번역 " + key);
            }
            // The English signature is the reference for ko, ja and every overlay text.
            const auto english = argumentSignature(triple.en);
            if (argumentSignature(triple.ko) != english || argumentSignature(triple.ja) != english) {
                lines.push_back("서식 다름 " + key);
            }
            for (Language language : overlayList) {
                const std::string raw = toString(language);
                const auto overlay = overlays.find(language);
                // When the language has no overlay, it gets a default iterator that is never
                // compared, because overlay == overlays.end() is tested first.
                const auto it =
                    overlay == overlays.end() ? Overlay::const_iterator{} : overlay->second.find(key);
                // Each overlay language is checked against each base key, so a language with no
                // overlay at all adds one line per key.
                if (overlay == overlays.end() || it == overlay->second.end()) {
                    lines.push_back("빠짐 " + raw + " " + key);
                    continue;
                }
                if (it->second.empty()) {
                    lines.push_back("빈 번역 " + raw + " " + key);
                }
                if (argumentSignature(it->second) != english) {
                    lines.push_back("서식 다름 " + raw + " " + key);
                }
            }
        }
    }
    // Overlay keys that no base table holds are reported, since text() can never reach them.
    for (const auto& [language, overlay] : overlays) {
        for (const auto& [key, text] : overlay) {
            if (!seen.contains(key)) {
                lines.push_back("원문 없음 " + toString(language) + " " + key);
            }
        }
    }
    // Sorted so the report does not depend on table or map order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// MARK: formatting

std::string formatText(std::string_view format, std::span<const L10nArgument> arguments,
                       std::string_view locale) {
    // Stays unset until a fixed-point number containing a dot is written, so texts without one
    // never call ICU.
    std::optional<std::string> separator; // looked up only when a number with decimals is written
    std::string out;
    std::size_t copied = 0;
    std::size_t next = 0;
    // Literal text between placeholders is copied as is. For "%2$@ has %1$d tabs" with arguments
    // {3, "Notes"} the result is "Notes has 3 tabs".
    for (const Placeholder& placeholder : findPlaceholders(format)) {
        out.append(format.substr(copied, placeholder.position - copied));
        copied = placeholder.position + placeholder.length;
        const std::string_view written = format.substr(placeholder.position, placeholder.length);
        if (placeholder.isPercent()) {
            out += '%';
            continue;
        }
        // A numbered placeholder uses n-1 and leaves the running count alone; "%0$d" wraps to the
        // largest size_t and is therefore kept as written.
        const std::size_t index = placeholder.argumentNumber ? *placeholder.argumentNumber - 1 : next++;
        // A placeholder with no matching argument is copied verbatim.
        if (index >= arguments.size()) {
            out.append(written);
            continue;
        }
        const L10nArgument& argument = arguments[index];
        switch (placeholder.conversion()) {
        case '@':
        case 's':
        case 'S':
            // String forms take any argument kind: integers in decimal, doubles in shortest form.
            if (const auto* text = std::get_if<std::string>(&argument)) {
                out += *text;
            } else if (const auto* integer = std::get_if<std::int64_t>(&argument)) {
                out += std::to_string(*integer);
            } else {
                out += shortest(std::get<double>(argument));
            }
            break;
        case 'd':
        case 'D':
        case 'i':
        case 'u':
        case 'U':
            // A double is truncated toward zero, so 2.9 prints as 2; NaN, infinities, magnitudes
            // at or beyond the int64 maximum, and strings keep the placeholder.
            if (const auto* integer = std::get_if<std::int64_t>(&argument)) {
                out += std::to_string(*integer);
            } else if (const auto* number = std::get_if<double>(&argument);
                       number != nullptr && std::isfinite(*number) &&
                       std::abs(*number) < static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
                out += std::to_string(static_cast<std::int64_t>(*number));
            } else {
                out.append(written);
            }
            break;
        case 'f':
        case 'F': {
            // Integers are widened to double; a string argument keeps the placeholder.
            std::optional<double> number;
            if (const auto* value = std::get_if<double>(&argument)) {
                number = *value;
            } else if (const auto* integer = std::get_if<std::int64_t>(&argument)) {
                number = static_cast<double>(*integer);
            }
            if (!number) {
                out.append(written);
                break;
            }
            // Non-finite values print as nan, inf or -inf whatever the precision.
            if (!std::isfinite(*number)) {
                out += std::isnan(*number) ? "nan" : (*number < 0 ? "-inf" : "inf");
                break;
            }
            // If to_chars runs out of these 400 characters, the shortest form is written instead
            // of the fixed one.
            char buffer[400];
            // With no precision in the spec six decimals are written, so %f of 1.5 gives
            // "1.500000".
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, *number, std::chars_format::fixed,
                              precisionOf(placeholder.spec).value_or(6));
            std::string digits =
                result.ec == std::errc{} ? std::string(buffer, result.ptr) : shortest(*number);
            // Only the dot written by to_chars is replaced, so %.2f of 1.5 under a comma locale
            // gives "1,50".
            if (const auto dot = digits.find('.'); dot != std::string::npos) {
                if (!separator) {
                    separator = decimalSeparator(locale);
                }
                digits.replace(dot, 1, *separator);
            }
            out += digits;
            break;
        }
        default:
            // Not a form the texts use: leave it as written rather than guess.
            out.append(written);
            break;
        }
    }
    // The tail after the last placeholder, or the whole format when it has none.
    out.append(format.substr(copied));
    return out;
}

// MARK: the shipped texts

namespace {

std::atomic<Language>& currentLanguage() {
    // Starts as system, which lets the preferred-languages list decide.
    static std::atomic<Language> value{Language::system};
    return value;
}

// Pairs the callback with the mutex that guards reading and replacing it.
struct PreferredSource {
    std::mutex mutex;
    L10n::PreferredLanguagesSource source;
};

PreferredSource& preferredSource() {
    static PreferredSource value;
    return value;
}

// Copies the callback under the lock and calls it after releasing it, so a slow callback does not
// hold up setPreferredLanguagesSource and one that calls it does not deadlock; no source gives an
// empty list, which resolves to English.
std::vector<std::string> preferredLanguages() {
    L10n::PreferredLanguagesSource source;
    {
        PreferredSource& holder = preferredSource();
        std::lock_guard lock(holder.mutex);
        source = holder.source;
    }
    return source ? source() : std::vector<std::string>{};
}

} // namespace

const L10nTables& L10n::shipped() {
    // Built once, under the once-only guard of a function-local static, and read-only afterwards.
    static const L10nTables tables = L10nTables::fromFiles(shippedFiles());
    return tables;
}

std::string L10n::lookup(std::string_view key, std::span<const L10nArgument> arguments) {
    // The preferred languages are read on every call, so a new source takes effect on the next
    // lookup.
    const std::vector<std::string> preferred = preferredLanguages();
    return shipped().text(key, resolved(language(), preferred), arguments);
}

Language L10n::resolved(Language language, std::span<const std::string> preferred) {
    // An explicit choice wins outright; only system consults the list.
    if (language != Language::system) {
        return language;
    }
    for (const std::string& identifier : preferred) {
        // Splits on '-' and '_' and lowercases ASCII letters, so "zh-Hant_TW" becomes {"zh",
        // "hant", "tw"}; empty pieces are dropped.
        std::vector<std::string> parts;
        std::string part;
        for (char c : identifier) {
            if (c == '-' || c == '_') {
                if (!part.empty()) {
                    parts.push_back(std::move(part));
                }
                part.clear();
            } else {
                part += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
        }
        if (!part.empty()) {
            parts.push_back(std::move(part));
        }
        // An identifier made only of separators yields no parts and is skipped.
        if (parts.empty()) {
            continue;
        }
        const auto has = [&parts](std::initializer_list<std::string_view> names) {
            return std::any_of(parts.begin(), parts.end(), [&names](const std::string& p) {
                return std::find(names.begin(), names.end(), p) != names.end();
            });
        };
        // Chinese leans to Simplified: "zh-Hans-HK" gives zhHans because hans is checked first,
        // "zh-TW" gives zhHant, and plain "zh" or "zh-CN" gives zhHans.
        if (parts.front() == "zh") {
            if (has({"hans"})) {
                return Language::zhHans;
            }
            return has({"hant", "tw", "hk", "mo"}) ? Language::zhHant : Language::zhHans;
        }
        // Every Portuguese identifier, "pt-PT" included, maps to ptBR.
        if (parts.front() == "pt") {
            return Language::ptBR;
        }
        // Otherwise the first part must name a language on its own; an unknown one moves on to the
        // next identifier.
        if (const auto found = languageFromString(parts.front()); found && *found != Language::system) {
            return *found;
        }
    }
    // No identifier was recognised, or the list was empty.
    return Language::en;
}

// Specs without argument numbers and without "%%", sorted, so "%2$@ %1$d" and "%@ %d" both give
// {"@", "d"}.
std::vector<std::string> L10n::placeholders(std::string_view text) {
    std::vector<std::string> out;
    for (const Placeholder& placeholder : findPlaceholders(text)) {
        if (!placeholder.isPercent()) {
            out.push_back(placeholder.spec);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> L10n::problems() {
    return shipped().problems();
}

Language L10n::language() {
    // Relaxed order, since no other data is published together with the language.
    return currentLanguage().load(std::memory_order_relaxed);
}

void L10n::setLanguage(Language language) {
    currentLanguage().store(language, std::memory_order_relaxed);
}

// Replaced under the mutex so preferredLanguages never copies a function that is midway through
// assignment.
void L10n::setPreferredLanguagesSource(PreferredLanguagesSource source) {
    PreferredSource& holder = preferredSource();
    std::lock_guard lock(holder.mutex);
    holder.source = std::move(source);
}

// References into the shipped tables, built on first use and const from then on.
const std::vector<BaseTable>& L10n::tables() {
    return shipped().tables;
}

const std::map<Language, Overlay>& L10n::overlays() {
    return shipped().overlays;
}

} // namespace corvane::core
