#pragma once

#include <string>
#include <vector>

namespace corvane::core {

// Indices, in increasing order, of the items in which every word of the query occurs in at least one of
// the item's strings, ignoring case, diacritics and character width. A query without words lists every
// item; an item without strings matches only such a query.
std::vector<int> tabSearch(const std::string& query, const std::vector<std::vector<std::string>>& items);

} // namespace corvane::core
