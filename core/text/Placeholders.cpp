/*
 * Finds printf placeholders with one regular expression and derives an argument signature from
 * them for comparing texts. findPlaceholders records each match's byte position, length, optional
 * explicit argument number and spec. argumentSignature numbers the unnumbered placeholders in
 * sequence and keys every placeholder by its slot.
 */
#include "core/text/Placeholders.h"

#include <charconv>
#include <map>
#include <regex>

namespace corvane::core {

std::vector<Placeholder> findPlaceholders(std::string_view text) {
    // Compiled once. Group 1 is the optional "n$" and group 2 the spec ending in a conversion
    // character; "%%" matches too, with spec "%".
    static const std::regex pattern(
        R"(%(?:(\d+)\$)?([-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|q|z|t|j)?[@dDiuUxXoOfFeEgGcCsSpaA%]))");
    std::vector<Placeholder> out;
    // The regex iterators need a std::string range, so the view is copied; match positions are
    // byte offsets that hold equally for `text`.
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
            // If the digits overflow std::size_t, from_chars reports an error and `number` stays
            // 0.
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
            placeholder.argumentNumber = number;
        }
        placeholder.spec = match[2].str();
        out.push_back(std::move(placeholder));
    }
    return out;
}

std::vector<std::string> argumentSignature(std::string_view text) {
    std::map<std::size_t, std::string> slots;
    std::size_t next = 0;
    for (const Placeholder& placeholder : findPlaceholders(text)) {
        if (placeholder.isPercent()) {
            continue;
        }
        // Numbered placeholders do not advance the sequential counter. Example: "%@ of %d" and
        // "%2$d of %1$@" both give ["1:@", "2:d"], so a translation that swaps its arguments still
        // matches English. When two placeholders share a slot, the later spec wins.
        const std::size_t slot = placeholder.argumentNumber ? *placeholder.argumentNumber : ++next;
        slots[slot] = placeholder.spec;
    }
    std::vector<std::string> out;
    for (auto& [slot, spec] : slots) {
        out.push_back(std::to_string(slot) + ":" + spec);
    }
    return out;
}

} // namespace corvane::core
