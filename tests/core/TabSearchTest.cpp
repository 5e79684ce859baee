/*
 * Checks tabSearch against a fixed list of tabs, each a list of text fields, by comparing the
 * indices returned for each query. The cases expect a blank query to match every tab, and every
 * whitespace-separated term to match some field, ignoring case, accents and fullwidth forms.
 */
#include "core/TabSearch.h"

#include <gtest/gtest.h>

using namespace corvane::core;

namespace {

// The entry at index 3 has no fields, so only the two blank queries list it.
const std::vector<std::vector<std::string>> items = {
    {"Quarterly Report", "com.example.sheets"},
    {"Café menu", "Browser"},
    {"ＡＢＣ　notes"},
    {},
    {"report draft", "Editor"},
};

TEST(TabSearch, Queries) {
    struct Case {
        const char* query;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4}},   {"  \t\n\u3000", {0, 1, 2, 3, 4}},
        {"report", {0, 4}},      {"REPORT sheets", {0}},
        {"report\nEDITOR", {4}}, {"report browser", {}},
        {"cafe", {1}},           {"CAFÉ", {1}},
        {"Cafe\u0301", {1}},     {"abc", {2}},
        {"ＮＯＴＥＳ", {2}},     {"xyz", {}},
    };
    for (const auto& c : cases) {
        // Terms may match different fields of one tab: "REPORT sheets" finds tab 0 through both of
        // its fields, but "report browser" finds nothing because no single tab holds both terms.
        EXPECT_EQ(tabSearch(c.query, items), c.expected) << c.query;
    }
}

} // namespace
