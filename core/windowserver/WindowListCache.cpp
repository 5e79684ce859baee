/*
 * Keeps the last on-screen window list with each entry's decoded Win, so entries the window server
 * hands over again are not decoded again. decodedEntries fetches the list, matches each entry to
 * the last answer by dictionary address, first at nearby places and then through an address table
 * sorted only when needed, decodes just the unmatched entries, and then replaces both stored
 * vectors. currentWindows and currentWindowsAmong only filter its result.
 */
#include "core/windowserver/WindowListCache.h"

#include "core/windowserver/WindowServerView.h"

#include <algorithm>
#include <utility>

namespace corvane::core {

const std::vector<std::optional<Win>>& WindowListCache::decodedEntries() {
    auto answer = onScreenEntries();
    // With no answer the cache is emptied, so the next answer is decoded whole.
    if (!answer) {
        entries_.clear();
        decoded_.clear();
        places_.clear();
        return decoded_;
    }
    std::vector<std::optional<Win>> decoded;
    decoded.reserve(answer->size());
    // The last answer's place of an entry that comes again: one raised or lowered window shifts the others by
    // one, so the place next to the last match is tried before all of them are looked through by address.
    std::ptrdiff_t shift = 0;
    bool placesMade = false;
    const auto previousPlace = [&](std::size_t i, const platform::cf::Dictionary* dictionary) {
        // For last answer [A,B,C] and new [C,A,B]: C misses nearby and is found at 2 by the table;
        // A is found with d -1, which becomes the shift B is then found with first.
        for (const std::ptrdiff_t d : {shift, std::ptrdiff_t{0}, std::ptrdiff_t{-1}, std::ptrdiff_t{1}}) {
            const auto k = std::ptrdiff_t(i) + d;
            if (k >= 0 && k < std::ptrdiff_t(entries_.size()) &&
                entries_[std::size_t(k)].asDictionary() == dictionary) {
                shift = d;
                return std::optional(std::size_t(k));
            }
        }
        // The table is built at most once per call, and only after a nearby miss.
        if (!placesMade) {
            places_.clear();
            places_.reserve(entries_.size());
            for (std::size_t k = 0; k < entries_.size(); ++k) {
                places_.emplace_back(entries_[k].asDictionary(), k);
            }
            std::sort(places_.begin(), places_.end());
            placesMade = true;
        }
        const auto at =
            std::lower_bound(places_.begin(), places_.end(), std::pair(dictionary, std::size_t{0}));
        if (at == places_.end() || at->first != dictionary) {
            return std::optional<std::size_t>();
        }
        shift = std::ptrdiff_t(at->second) - std::ptrdiff_t(i);
        return std::optional(at->second);
    };
    for (std::size_t i = 0; i < answer->size(); ++i) {
        // Containers are immutable: the same dictionary object holds the same entry.
        const auto place = previousPlace(i, (*answer)[i].asDictionary());
        // decoded_ stays parallel to entries_, so a match indexes it directly; an undecodable
        // entry is kept as nothing to hold that alignment.
        decoded.push_back(place ? decoded_[*place] : winFromInfo((*answer)[i]));
    }
    // Replaced only after the loop, because previousPlace reads the old entries_ and decoded_
    // throughout.
    entries_ = std::move(*answer);
    decoded_ = std::move(decoded);
    return decoded_;
}

std::vector<Win> WindowListCache::currentWindows() {
    const auto& decoded = decodedEntries();
    std::vector<Win> windows;
    windows.reserve(decoded.size());
    for (const auto& win : decoded) {
        if (win) {
            windows.push_back(*win);
        }
    }
    return windows;
}

std::vector<Win> WindowListCache::currentWindowsAmong(const std::set<std::uint32_t>& windows) {
    std::vector<Win> found;
    for (const auto& win : decodedEntries()) {
        // Filters the decoded list by window number, keeping front-to-back order.
        if (win && windows.contains(win->id)) {
            found.push_back(*win);
        }
    }
    return found;
}

} // namespace corvane::core
