/*
 * Maps each Language case to its stored raw value and its own name through one table indexed by
 * the enum's value, so toString, languageFromString, name and the JSON encode/decode all read the
 * same rows. Parsing walks allLanguages and compares raw values exactly. Decoding turns an
 * unmatched string into a DecodeError. Only `system` takes its name from the localised texts
 * rather than the table.
 */
#include "core/text/Language.h"

#include "core/text/L10n.h"

namespace corvane::core {

namespace {

struct LanguageInfo {
    std::string_view raw;
    std::string_view ownName;
};

// Indexed by the enum's value; the order must follow the enum.
constexpr std::array<LanguageInfo, allLanguages.size()> languageInfo{{
    {"system", ""},
    {"en", "English"},
    {"ko", "한국어"},
    {"ja", "日本語"},
    {"zh-Hans", "简体中文"},
    {"zh-Hant", "繁體中文"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
    {"it", "Italiano"},
    {"pt-BR", "Português (Brasil)"},
    {"ru", "Русский"},
    {"nl", "Nederlands"},
    {"pl", "Polski"},
    {"tr", "Türkçe"},
    {"sv", "Svenska"},
    {"id", "Bahasa Indonesia"},
    {"vi", "Tiếng Việt"},
    {"th", "ไทย"},
    {"uk", "Українська"},
}};

const LanguageInfo& info(Language language) {
    // at() throws std::out_of_range for a value cast in from outside the enum's range rather than
    // reading past the table.
    return languageInfo.at(static_cast<std::size_t>(language));
}

} // namespace

std::string toString(Language language) {
    return std::string(info(language).raw);
}

std::optional<Language> languageFromString(std::string_view text) {
    // A linear scan over the 20 cases; "system" itself parses to Language::system, so a stored
    // "follow the system" setting round-trips.
    for (Language language : allLanguages) {
        if (info(language).raw == text) {
            return language;
        }
    }
    return std::nullopt;
}

std::string name(Language language) {
    if (language == Language::system) {
        return L10n::t("app.general.systemLanguage");
    }
    return std::string(info(language).ownName);
}

json::Json encode(Language language) {
    return json::Json(toString(language));
}

void decode(const json::Json& j, Language& out) {
    const auto text = json::decodeAs<std::string>(j);
    const auto language = languageFromString(text);
    if (!language) {
        throw json::DecodeError("unknown language \"" + text + "\"");
    }
    out = *language;
}

} // namespace corvane::core
