/*
 * Builds the interface text tables from language documents and answers lookups and audits.
 * English, Korean and Japanese texts go into per-key triples, in one of the base tables chosen by
 * key prefix. Every other language goes into an overlay map for that language. text finds a key's
 * triple and takes the language's member or overlay entry. It falls back to English and then to
 * the key itself, and formats any arguments. problems checks each key for duplicates, empty texts,
 * missing overlay entries and placeholders that differ from English.
 */
#include "core/text/L10nTables.h"

#include "core/common/Json.h"
#include "core/text/Placeholders.h"

#include <algorithm>
#include <set>

namespace corvane::core {

namespace {

enum class TableIndex : std::size_t { main = 0, tabStrip = 1, spare = 2, dragInput = 3 };
constexpr std::size_t tableCount = 4;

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

// The table is chosen by key prefix. For example "tabBar.close" and "tabFinder.x" go to tabStrip,
// "input.drag" to dragInput, and anything else to main.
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
    // A null result marks an overlay language. text relies on this null to try the overlay
    // instead.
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

} // namespace

L10nTables L10nTables::fromFiles(std::span<const L10nFile> files) {
    L10nTables out;
    out.tables.resize(tableCount);
    for (const L10nFile& file : files) {
        // A document in an unknown language or in `system`, one that fails to parse, or one that
        // is not an object is skipped without a report. Later files overwrite earlier ones for the
        // same language and key.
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
            if (isBaseLanguage(*language)) {
                // operator[] creates the triple on first sight. A key found only in the Japanese
                // document therefore gets empty English and Korean texts, which problems reports.
                TextTriple& triple = out.tables[static_cast<std::size_t>(tableFor(key))][key];
                *tripleMember(triple, *language) = value.get<std::string>();
            } else {
                // Overlay keys are not checked against the base tables here; problems reports
                // those without a base text.
                out.overlays[*language][key] = value.get<std::string>();
            }
        }
    }
    return out;
}

const TextTriple* L10nTables::find(std::string_view key) const {
    const std::string owned(key);
    // Tables are searched in index order, and the first one holding the key wins.
    for (const BaseTable& table : tables) {
        if (auto it = table.find(owned); it != table.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

std::string L10nTables::text(std::string_view key, Language language,
                             std::span<const L10nArgument> arguments) const {
    const TextTriple* triple = find(key);
    if (triple == nullptr) {
        return std::string(key);
    }
    const std::string* chosen = tripleMember(*triple, language);
    // The overlay is read only when the language has no triple member, so a base language never
    // reads an overlay.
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
    // Without arguments the text is returned as stored, and its placeholders are left untouched.
    if (arguments.empty()) {
        return *chosen;
    }
    // The requested language's identifier goes to the formatter even when the English fallback
    // text was chosen.
    return formatText(*chosen, arguments, toString(language));
}

std::vector<std::string> L10nTables::problems() const {
    // seen gathers keys across all tables, so a key present in two tables is reported.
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
            // Every text's argument signature must equal the English one, in the base languages
            // and in every overlay.
            const auto english = argumentSignature(triple.en);
            if (argumentSignature(triple.ko) != english || argumentSignature(triple.ja) != english) {
                lines.push_back("서식 다름 " + key);
            }
            for (Language language : overlayList) {
                const std::string raw = toString(language);
                const auto overlay = overlays.find(language);
                const auto it =
                    overlay == overlays.end() ? Overlay::const_iterator{} : overlay->second.find(key);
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
    // This reports overlay keys that no base table holds, since their English fallback cannot
    // exist.
    for (const auto& [language, overlay] : overlays) {
        for (const auto& [key, text] : overlay) {
            if (!seen.contains(key)) {
                lines.push_back("원문 없음 " + toString(language) + " " + key);
            }
        }
    }
    // The findings are sorted, so the report does not depend on table or map order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace corvane::core
