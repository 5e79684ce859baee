/*
 * Checks the raw string of each Language: toString and languageFromString invert each other in
 * menu order, parsing matches only the exact spelling, and JSON carries the raw string.
 */
#include "core/text/Language.h"

#include <gtest/gtest.h>

namespace corvane::core {
namespace {

TEST(LanguageTest, RawValuesRoundTripInMenuOrder) {
    const std::vector<std::string> expected{"system", "en", "ko", "ja",    "zh-Hans", "zh-Hant", "de",
                                            "fr",     "es", "it", "pt-BR", "ru",      "nl",      "pl",
                                            "tr",     "sv", "id", "vi",    "th",      "uk"};
    ASSERT_EQ(allLanguages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(toString(allLanguages[i]), expected[i]);
        EXPECT_EQ(languageFromString(expected[i]), allLanguages[i]);
    }
}

TEST(LanguageTest, RawValuesMatchExactly) {
    EXPECT_EQ(languageFromString("zh-Hans"), Language::zhHans);
    // Unlike L10n::resolved, parsing ignores neither case nor region, so pt and zh-hans are
    // rejected.
    for (const char* text : {"zh-hans", "ZH-Hans", "pt-br", "EN", "", "english", "pt"}) {
        EXPECT_EQ(languageFromString(text), std::nullopt) << text;
    }
}

TEST(LanguageTest, JsonIsTheRawValueString) {
    EXPECT_EQ(encode(Language::ptBR), json::Json("pt-BR"));
    EXPECT_EQ(json::decodeAs<Language>(json::Json("zh-Hant")), Language::zhHant);
    // A wrong case and a non-string value both throw DecodeError.
    EXPECT_THROW(json::decodeAs<Language>(json::Json("zh-hant")), json::DecodeError);
    EXPECT_THROW(json::decodeAs<Language>(json::Json(3)), json::DecodeError);
}

} // namespace
} // namespace corvane::core
