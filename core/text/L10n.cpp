/*
 * Looks up interface texts for the current language. The chosen language is a process-wide atomic,
 * and the callback that lists the system's preferred languages sits behind a mutex. The shipped
 * tables are built on first use. Each lookup reads the preferred list afresh, resolves `system` to
 * a concrete language with resolved, and asks the tables for the key's text.
 */
#include "core/text/L10n.h"

#include "core/text/Placeholders.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace corvane::core {

namespace {

std::atomic<Language>& currentLanguage() {
    static std::atomic<Language> value{Language::system};
    return value;
}

struct PreferredSource {
    std::mutex mutex;
    L10n::PreferredLanguagesSource source;
};

PreferredSource& preferredSource() {
    static PreferredSource value;
    return value;
}

std::vector<std::string> preferredLanguages() {
    // The source is copied under the lock and called only after the lock is released. A slow
    // source then never blocks setPreferredLanguagesSource, and the call cannot deadlock if the
    // source itself sets a source.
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
    // The preferred list is fetched on every lookup and never cached, so a change in the system's
    // list shows on the next text.
    const std::vector<std::string> preferred = preferredLanguages();
    return shipped().text(key, resolved(language(), preferred), arguments);
}

Language L10n::resolved(Language language, std::span<const std::string> preferred) {
    if (language != Language::system) {
        return language;
    }
    // The first identifier that maps to a known language wins; otherwise the next one is tried.
    // For example "zh-Hant-TW" splits into "zh", "hant" and "tw" and gives zhHant. Separators in a
    // row, such as "en--US", leave no empty part.
    for (const std::string& identifier : preferred) {
        std::vector<std::string> parts;
        std::string part;
        for (char c : identifier) {
            if (c == '-' || c == '_') {
                if (!part.empty()) {
                    parts.push_back(std::move(part));
                }
                part.clear();
            } else {
                // Only ASCII letters are lowered, so "EN_us" and "en-US" give the same parts.
                part += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            }
        }
        if (!part.empty()) {
            parts.push_back(std::move(part));
        }
        if (parts.empty()) {
            continue;
        }
        const auto has = [&parts](std::initializer_list<std::string_view> names) {
            return std::any_of(parts.begin(), parts.end(), [&names](const std::string& p) {
                return std::find(names.begin(), names.end(), p) != names.end();
            });
        };
        if (parts.front() == "zh") {
            // An explicit script beats a region: "zh-Hans-TW" gives zhHans. A bare "zh" also gives
            // zhHans.
            if (has({"hans"})) {
                return Language::zhHans;
            }
            return has({"hant", "tw", "hk", "mo"}) ? Language::zhHant : Language::zhHans;
        }
        // Every Portuguese identifier, "pt-PT" included, gives ptBR.
        if (parts.front() == "pt") {
            return Language::ptBR;
        }
        // A found `system` is refused, so an identifier spelled like it can never leave the result
        // unresolved.
        if (const auto found = languageFromString(parts.front()); found && *found != Language::system) {
            return *found;
        }
    }
    return Language::en;
}

std::vector<std::string> L10n::placeholders(std::string_view text) {
    std::vector<std::string> out;
    for (const Placeholder& placeholder : findPlaceholders(text)) {
        // Placeholders for which isPercent holds do not count.
        if (!placeholder.isPercent()) {
            out.push_back(placeholder.spec);
        }
    }
    // The list is sorted, so two texts with the same placeholders in another order give equal
    // results.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> L10n::problems() {
    return shipped().problems();
}

Language L10n::language() {
    // Relaxed order is enough because only this one value is shared; no other data is published
    // with it.
    return currentLanguage().load(std::memory_order_relaxed);
}

void L10n::setLanguage(Language language) {
    currentLanguage().store(language, std::memory_order_relaxed);
}

void L10n::setPreferredLanguagesSource(PreferredLanguagesSource source) {
    PreferredSource& holder = preferredSource();
    std::lock_guard lock(holder.mutex);
    holder.source = std::move(source);
}

const std::vector<BaseTable>& L10n::tables() {
    return shipped().tables;
}

const std::map<Language, Overlay>& L10n::overlays() {
    return shipped().overlays;
}

} // namespace corvane::core
