#include "core/text/TitleHash.h"

#include <gtest/gtest.h>

using namespace corvane::core;

namespace {

constexpr const char* sha256OfAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* sha256OfEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(TitleHash, IsSha256OfSaltThenText) {
    EXPECT_EQ(titleHash("abc", ""), sha256OfAbc);
    EXPECT_EQ(titleHash("c", "ab"), sha256OfAbc);
    EXPECT_EQ(titleHash("", ""), sha256OfEmpty);
    EXPECT_EQ(titleHash("", "salt"), titleHash("salt", ""));
    EXPECT_NE(titleHash("Inbox", "one"), titleHash("Inbox", "two"));
}

TEST(TitleHash, HashesTheUtf8BytesWithoutNormalising) {
    // "é" precomposed and decomposed are different bytes and so different hashes.
    EXPECT_NE(titleHash("\u00E9", "s"), titleHash("e\u0301", "s"));
    EXPECT_EQ(titleHash("편집됨", "s").size(), 64u);
}

TEST(NormalizedTitle, RemovesDecorationsOnce) {
    struct Case {
        const char* title;
        const char* normalized;
    };
    const Case cases[] = {
        {"  \u25CF (3) Inbox  ", "Inbox"},
        {"* Notes *", "Notes"},
        {"(12)Title", "Title"},
        {"(a) Title", "(a) Title"},
        {"() Title", "() Title"},
        {"(3 Title", "(3 Title"},
        {"(\u0663\u00BD) Arabic-Indic three and a half", "Arabic-Indic three and a half"},
        {"\u2022\u25CF Mail", "\u25CF Mail"},
        {"\u25CF\u2022*Mail", "Mail"},
        {"Report.docx \u2014 Edited", "Report.docx"},
        {"Doc -Edited", "Doc"},
        {"DocEdited", "DocEdited"},
        {"Notes Edited", "Notes Edited"},
        {"Edited", "Edited"},
        {"X \u2014 Edited \u2014 편집됨", "X \u2014 Edited"},
        {"메모 - 편집됨", "메모"},
        {"書類 \u2014 編集済み", "書類"},
        {"*", ""},
        {"(12)", ""},
        {"\u2014 Edited", ""},
        {"\tTabbed\t", "Tabbed"},
        {"\u3000Ideographic space\u00A0", "Ideographic space"},
        // A line break is not trimmed, so the suffix rules see it and do not apply.
        {"Doc \u2014 Edited\n", "Doc \u2014 Edited\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizedTitle(c.title), c.normalized) << c.title;
    }
}

TEST(NormalizedTitle, ComparesWholeCharacters) {
    // A bullet carrying a combining mark is another character, not the bullet.
    EXPECT_EQ(normalizedTitle("*\u0301 Notes"), "*\u0301 Notes");
    // A decomposed marker equals the precomposed one.
    EXPECT_EQ(normalizedTitle("Doc - \u1111\u1167\u11AB\u110C\u1175\u11B8\u1103\u116C\u11B7"), "Doc");
}

} // namespace
