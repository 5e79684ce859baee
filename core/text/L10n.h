#pragma once

#include "core/text/L10nTables.h"
#include "core/text/Language.h"
#include "core/text/TextFormat.h"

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

} // namespace corvane::core
