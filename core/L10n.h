#pragma once

#include "core/Language.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace corvane::core {

// One format argument of a text: a text ("%@"), an integer ("%d") or a floating-point number ("%.1f").
using L10nArgument = std::variant<std::string, std::int64_t, double>;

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

// The interface texts built into Corvane, looked up by dotted key in the current interface language.
class L10n {
public:
    // The key's text in the current language, formatted with the arguments when there are any. Never fails.
    template <class... Args> static std::string t(std::string_view key, Args&&... arguments) {
        const std::vector<L10nArgument> list{argument(std::forward<Args>(arguments))...};
        return lookup(key, list);
    }

    // The effective language, never `system`: `system` follows the preferred identifiers (most preferred
    // first, such as "en-US" or "zh-Hant-TW"), falling back to English.
    static Language resolved(Language language, std::span<const std::string> preferred);

    // The sorted format placeholders of a text without "%" and positional index ("%1$@" gives "@").
    static std::vector<std::string> placeholders(std::string_view text);

    // The audit of the shipped tables; empty when they are sound.
    static std::vector<std::string> problems();

    // The current interface language; safe to read and assign from any thread.
    static Language language();
    static void setLanguage(Language language);

    // Where every lookup reads the system's preferred languages; the shell installs the platform's list.
    // Without a source the list is empty, so `system` gives English.
    using PreferredLanguagesSource = std::function<std::vector<std::string>()>;
    static void setPreferredLanguagesSource(PreferredLanguagesSource source);

    static const std::vector<BaseTable>& tables();
    static const std::map<Language, Overlay>& overlays();

    // The language documents compiled into the core library.
    static std::span<const L10nFile> shippedFiles();

private:
    static std::string lookup(std::string_view key, std::span<const L10nArgument> arguments);
    static const L10nTables& shipped();

    template <class T> static L10nArgument argument(T&& value) {
        using V = std::remove_cvref_t<T>;
        if constexpr (std::is_integral_v<V>) {
            return static_cast<std::int64_t>(value);
        } else if constexpr (std::is_floating_point_v<V>) {
            return static_cast<double>(value);
        } else {
            return std::string(std::forward<T>(value));
        }
    }
};

// Formats a text printf-style: "%@" and "%s" take a text, "%d"/"%i"/"%u" an integer, "%f" a number written
// with the locale's decimal separator (locale given by a language raw value such as "de" or "pt-BR"); "%%"
// is a percent sign and "%n$" picks argument n. A placeholder without a fitting argument stays as written.
std::string formatText(std::string_view format, std::span<const L10nArgument> arguments,
                       std::string_view locale);

} // namespace corvane::core
