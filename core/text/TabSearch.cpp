/*
 * Filters items by a free-text query. The query is split into words at white-space graphemes and
 * each word is folded. Each item's strings are folded, and an item is kept when every word is a
 * substring of at least one of them. The result lists the kept indices in order.
 */
#include "core/text/TabSearch.h"

#include "core/text/Unicode.h"

#include <algorithm>

namespace corvane::core {

namespace {

bool isWhiteSpaceCharacter(const std::string& character) {
    const std::u32string s = unicode::scalars(character);
    // Only the first scalar of the grapheme is tested, so a space carrying a combining mark still
    // splits words.
    return !s.empty() && unicode::isWhiteSpace(s.front());
}

// Words split at white space (line breaks included), each folded for searching.
std::vector<std::string> foldedTerms(const std::string& query) {
    std::vector<std::string> terms;
    std::string current;
    // Walking graphemes keeps a base character and its combining marks in the same word.
    for (const auto& c : unicode::graphemes(query)) {
        if (isWhiteSpaceCharacter(c)) {
            if (!current.empty()) {
                terms.push_back(unicode::foldForSearch(current));
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        terms.push_back(unicode::foldForSearch(current));
    }
    return terms;
}

} // namespace

std::vector<int> tabSearch(const std::string& query, const std::vector<std::vector<std::string>>& items) {
    const std::vector<std::string> terms = foldedTerms(query);
    std::vector<int> out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        bool matches = true;
        if (!terms.empty()) {
            std::vector<std::string> folded;
            for (const auto& text : items[i]) {
                // Item strings are folded on every call, and only when there is at least one word
                // to look for.
                folded.push_back(unicode::foldForSearch(text));
            }
            matches =
                !folded.empty() && std::all_of(terms.begin(), terms.end(), [&](const std::string& term) {
                    return std::any_of(folded.begin(), folded.end(), [&](const std::string& text) {
                        // Example: the query "mail in" gives the words "mail" and "in". The item
                        // {"Inbox", "Mail"} matches, since "in" occurs in the folded "inbox" and
                        // "mail" in "mail"; the words need not occur in the same string.
                        return text.find(term) != std::string::npos;
                    });
                });
        }
        if (matches) {
            out.push_back(static_cast<int>(i));
        }
    }
    return out;
}

} // namespace corvane::core
