/*
 * Checks tabSearch, which returns the indexes of items matching every blank-separated word of the
 * query, with case, accents, decomposition and full width folded.
 */
#include "core/text/TabSearch.h"

#include <gtest/gtest.h>

using namespace corvane::core;

namespace {

const std::vector<std::vector<std::string>> items = {
    {"Quarterly Report", "com.example.sheets"},
    {"Café menu", "Browser"},
    {"ＡＢＣ　notes"},
    {},
    {"report draft", "Editor"},
    {"각 팀 일정", "메일"},
};

TEST(TabSearch, Queries) {
    struct Case {
        const char* query;
        std::vector<int> expected;
    };
    // A blank query, ideographic space included, returns every item, including the empty item 3.
    // Words may match different strings of one item, as REPORT and sheets do for item 0, but not
    // strings of different items.
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4, 5}},
        {"  \t\n\u3000", {0, 1, 2, 3, 4, 5}},
        {"가", {}},
        {"팀 메일", {5}},
        {"report", {0, 4}},
        {"REPORT sheets", {0}},
        {"report\nEDITOR", {4}},
        {"report browser", {}},
        {"cafe", {1}},
        {"CAFÉ", {1}},
        {"Cafe\u0301", {1}},
        {"abc", {2}},
        {"ＮＯＴＥＳ", {2}},
        {"xyz", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tabSearch(c.query, items), c.expected) << c.query;
    }
}

} // namespace
