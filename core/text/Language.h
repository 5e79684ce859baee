#pragma once

#include "core/common/Json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::core {

// The interface language setting: follow the system, or one of 19 languages.
enum class Language {
    system,
    en,
    ko,
    ja,
    zhHans,
    zhHant,
    de,
    fr,
    es,
    it,
    ptBR,
    ru,
    nl,
    pl,
    tr,
    sv,
    id,
    vi,
    th,
    uk,
};

// Every case in menu order.
inline constexpr std::array<Language, 20> allLanguages{
    Language::system, Language::en, Language::ko, Language::ja, Language::zhHans,
    Language::zhHant, Language::de, Language::fr, Language::es, Language::it,
    Language::ptBR,   Language::ru, Language::nl, Language::pl, Language::tr,
    Language::sv,     Language::id, Language::vi, Language::th, Language::uk};

// The language's own name ("Deutsch", "日本語"); for `system` the localised "System Language".
std::string name(Language language);

// The stored raw value ("system", "en", "zh-Hans", "pt-BR", ...); also the locale its numbers are written in.
std::string toString(Language language);
// Exact, case-sensitive match of the raw value: "zh-hans" and "pt-br" name no language.
std::optional<Language> languageFromString(std::string_view text);

// The raw-value string; an unknown string fails to decode.
json::Json encode(Language language);
void decode(const json::Json& j, Language& out);

} // namespace corvane::core
