#pragma once

#include "core/text/Language.h"
#include "core/text/TextFormat.h"

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::core {

// The Korean, English and Japanese text of one key.
struct TextTriple {
    std::string ko;
    std::string en;
    std::string ja;
};

using BaseTable = std::unordered_map<std::string, TextTriple>;
using Overlay = std::unordered_map<std::string, std::string>;

// One language's texts as shipped: the language's raw value and its JSON document (key -> text).
struct L10nFile {
    std::string_view language;
    std::string_view json;
};

// The base tables (main, tab strip, an empty one, drag input; searched in that order) and the overlays of
// the sixteen languages beyond English, Korean and Japanese.
struct L10nTables {
    std::vector<BaseTable> tables;
    std::map<Language, Overlay> overlays;

    // Builds the tables from per-language documents; a document that does not parse adds nothing.
    static L10nTables fromFiles(std::span<const L10nFile> files);

    // The triple of the first table holding the key.
    const TextTriple* find(std::string_view key) const;
    // The key's text in `language` (already resolved), formatted when there are arguments; the key itself
    // when no table holds it; English when the language's overlay lacks it.
    std::string text(std::string_view key, Language language, std::span<const L10nArgument> arguments) const;
    // One sorted line per defect: duplicate key, empty text, placeholders unlike English, missing or extra
    // overlay key.
    std::vector<std::string> problems() const;
};

} // namespace corvane::core
