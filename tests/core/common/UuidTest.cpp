/*
 * Checks the text form of Uuid. Random values print as 36 characters with '4' at index 14 and no
 * lowercase letters, decoding from Json uppercases lowercase input, parse rejects malformed text,
 * and two random values differ.
 */
#include "core/common/Json.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using json::Json;

TEST(Json, UuidForm) {
    const auto u = Uuid::random();
    const std::string text = u.toString();
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '4');
    for (char c : text) {
        EXPECT_FALSE(c >= 'a' && c <= 'z') << text;
    }
    EXPECT_EQ(json::decodeAs<Uuid>(Json("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")).toString(),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // The rejected forms are the digits without hyphens, one digit short, the empty string, and a
    // non-hex first character.
    for (const char* bad : {"E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5", "",
                            "G621E1F8-C36C-495A-93FC-0C247A3E6E5F"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
    EXPECT_NE(Uuid::random(), Uuid::random());
}
