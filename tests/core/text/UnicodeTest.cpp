/*
 * Checks the Unicode helpers: grapheme counting and prefixes, agreement of the ASCII grapheme path
 * with ICU's break iterator, canonical equality and folded containment, character classes,
 * decoding with replacement, and trimming of blanks.
 */
#include "core/text/Unicode.h"

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <vector>

using namespace corvane::core::unicode;

TEST(Unicode, GraphemesCountUserPerceivedCharacters) {
    EXPECT_EQ(graphemeCount(""), 0u);
    EXPECT_EQ(graphemeCount("e\xCC\x81"), 1u);                        // e + combining acute
    EXPECT_EQ(graphemeCount("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"), 1u); // thumbs up + skin tone
    // CR LF is one grapheme, and the ASCII comparison below relies on the same rule.
    EXPECT_EQ(graphemeCount("\r\n"), 1u);
    EXPECT_EQ(graphemeCount("한국어"), 3u);
    EXPECT_EQ(graphemePrefix("abcdef", 3), "abc");
    // A prefix longer than the text returns the whole text.
    EXPECT_EQ(graphemePrefix("ab", 5), "ab");
}

namespace {

// Reference segmentation from ICU's root-locale character break iterator: the UTF-8 text is
// converted to UTF-16, and each span between consecutive boundaries is turned back into UTF-8.
std::vector<std::string> icuGraphemes(const std::string& s) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(s);
    it->setText(text);
    std::vector<std::string> out;
    for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE;
         start = end, end = it->next()) {
        std::string piece;
        text.tempSubStringBetween(start, end).toUTF8String(piece);
        out.push_back(piece);
    }
    return out;
}

} // namespace

// ASCII text takes a shorter way than the break iterator; the two must never disagree.
TEST(Unicode, AsciiGraphemesAreTheBreakIteratorsOwn) {
    // Every pair of ASCII bytes, 128 × 128 = 16384 strings, covers each CR, LF and control
    // combination, and ASSERT stops at the first disagreement.
    for (int a = 0; a < 0x80; ++a) {
        for (int b = 0; b < 0x80; ++b) {
            const std::string pair{static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(graphemes(pair), icuGraphemes(pair)) << "bytes " << a << " " << b;
        }
    }
    for (const std::string s :
         {"\r\n\r\n", "\r\r\n\n", "(3) Inbox \xE2\x80\x94 Edited", "a\r", "\n\r", "\0x\0"}) {
        EXPECT_EQ(graphemes(s), icuGraphemes(s)) << s;
    }
}

TEST(Unicode, CanonicalEquivalenceAndFolding) {
    EXPECT_TRUE(canonicallyEqual("caf\xC3\xA9", "cafe\xCC\x81"));
    // Plain e and é are different characters, so canonical equality does no folding.
    EXPECT_FALSE(canonicallyEqual("cafe", "caf\xC3\xA9"));
    EXPECT_TRUE(containsFolded("Résumé Draft", "resume"));
    EXPECT_TRUE(containsFolded("ＲＥＰＯＲＴ 2024", "report")); // full-width letters
    // An empty needle is contained in any text.
    EXPECT_TRUE(containsFolded("Report", ""));
    EXPECT_FALSE(containsFolded("Report", "port2"));
}

TEST(Unicode, FoldingKeepsHangulSyllablesWhole) {
    // A syllable's final consonant is part of the letter, not a diacritic: "가" does not occur in "각".
    struct Case {
        const char* haystack;
        const char* needle;
        bool contained;
    };
    const Case cases[] = {
        {"각", "가", false},
        {"산책 일정", "사", false},
        {"가방", "가", true},
        {"한국어 문서", "국어", true},
        {"회의록", "\u1112\u116C\u110B\u1174", true}, // conjoining jamo equal the syllables
        {"ＲＥＰＯＲＴ 보고서", "report 보고", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(containsFolded(c.haystack, c.needle), c.contained) << c.haystack << " / " << c.needle;
    }
}

TEST(Unicode, CharacterClasses) {
    EXPECT_TRUE(isControl(U'\t'));
    EXPECT_TRUE(isFormat(U'\u200B'));
    EXPECT_FALSE(isFormat(U'a'));
    EXPECT_TRUE(isSpaceSeparator(U'\u3000'));
    EXPECT_TRUE(isWhiteSpace(U'\n'));
    EXPECT_TRUE(isNumeric(U'٣'));
    EXPECT_TRUE(isNumeric(U'½'));
    EXPECT_FALSE(isNumeric(U'x'));
    // The byte 0xFF is not valid UTF-8 and decodes to U+FFFD, whose UTF-8 form is EF BF BD, while
    // its neighbours survive.
    EXPECT_EQ(utf8(scalars("a\xFF"
                           "b")),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(Unicode, TrimmedBlanksKeepsLineBreaks) {
    // Spaces, tabs, ideographic spaces and no-break spaces are trimmed, but line breaks are kept,
    // and all-blank text becomes empty.
    EXPECT_EQ(trimmedBlanks(" \t\u3000 a b \u00A0"), "a b");
    EXPECT_EQ(trimmedBlanks("\na\n"), "\na\n");
    EXPECT_EQ(trimmedBlanks(" \t "), "");
}
