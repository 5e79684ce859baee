/*
 * Checks localization end to end: the shipped English, Korean and Japanese tables and the
 * per-language overlays, lookup and formatting through L10n::t, fallbacks on a small table built
 * from JSON files, the audit of defects, placeholder listing, locale-aware printf-style
 * formatting, resolving `system` from a preferred-languages list, and use from several threads.
 * L10n keeps the chosen language and the preferred-languages source as process-wide state, so each
 * L10n::t call in the fixture tests depends on what the fixture last set. The L10nTables tests
 * work on a local value and share nothing.
 */
#include "core/text/L10n.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace corvane::core {
namespace {

// Every test starts and ends with the process defaults: `system` and no preferred-language source.
class L10nTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Both settings outlive a test, so a language left at ko, or a stale source, would change the
    // English results that the next test expects.
    static void reset() {
        L10n::setLanguage(Language::system);
        L10n::setPreferredLanguagesSource(nullptr);
    }
    // The lambda captures its own copy of the list, so the source stays valid after the argument
    // is gone.
    static void prefer(std::vector<std::string> identifiers) {
        L10n::setPreferredLanguagesSource([identifiers] { return identifiers; });
    }
};

// MARK: the shipped tables

TEST_F(L10nTest, ShippedTablesHoldEveryKeyInEnglishKoreanAndJapanese) {
    const auto& tables = L10n::tables();
    // Keys are filed into four tables by their first word: app goes in the first, tabBar and
    // tabFinder in the second, and input in the fourth. The third table holds none of the shipped
    // keys.
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].size(), 120u);
    EXPECT_EQ(tables[1].size(), 46u);
    EXPECT_TRUE(tables[2].empty());
    EXPECT_EQ(tables[3].size(), 2u);
    for (const auto& table : tables) {
        for (const auto& [key, triple] : table) {
            EXPECT_FALSE(triple.en.empty()) << key;
            EXPECT_FALSE(triple.ko.empty()) << key;
            EXPECT_FALSE(triple.ja.empty()) << key;
        }
    }
    // Overlays cover the 19 non-system languages except English, Korean and Japanese, which live
    // in the base triples: 19 - 3 = 16.
    EXPECT_EQ(L10n::overlays().size(), 16u);
}

TEST_F(L10nTest, ShippedTablesPassTheAudit) {
    // Covers every overlay holding exactly the base keys, no empty text, and every text taking the same
    // arguments as English in the same order.
    EXPECT_EQ(L10n::problems(), std::vector<std::string>{});
}

TEST_F(L10nTest, ShippedFilesAreOnePerLanguage) {
    std::set<std::string> languages;
    for (const L10nFile& file : L10n::shippedFiles()) {
        // insert returns false for a second file of the same language, which fails the test with
        // that language's name.
        EXPECT_TRUE(languages.insert(std::string(file.language)).second) << file.language;
    }
    std::set<std::string> expected;
    // The expected set is every language but `system`, so each of them must have exactly one file.
    for (Language language : allLanguages) {
        if (language != Language::system) {
            expected.insert(toString(language));
        }
    }
    EXPECT_EQ(languages, expected);
}

TEST_F(L10nTest, LooksUpAndFormatsInTheChosenLanguage) {
    // With no preferred-languages source, `system` resolves as an empty list does, to English.
    EXPECT_EQ(L10n::t("tabFinder.group", 3), "Group 3"); // no preferred languages: English
    EXPECT_EQ(L10n::t("app.menu.groups"), "Groups");
    L10n::setLanguage(Language::ko);
    EXPECT_EQ(L10n::t("tabFinder.group", 3), "묶음 3");
    EXPECT_EQ(L10n::t("app.grouping.seconds", 0.4), "0.4초");
    L10n::setLanguage(Language::de);
    // The decimal separator follows the language: German writes 1.5 as 1,5, while English and
    // Korean keep the point.
    EXPECT_EQ(L10n::t("app.grouping.seconds", 1.5), "1,5 s");
    L10n::setLanguage(Language::en);
    EXPECT_EQ(L10n::t("app.grouping.seconds", 1.5), "1.5 s");
    EXPECT_EQ(L10n::t("app.report.attached", 2, "3 MB"), "2 attached · 3 MB");
}

TEST_F(L10nTest, TextsWithoutArgumentsAreNotFormatted) {
    L10n::setLanguage(Language::en);
    // The English text holds %d, yet with no arguments it comes back untouched rather than
    // formatted.
    EXPECT_EQ(L10n::t("app.menu.more"), "+%d more");
}

TEST_F(L10nTest, UnknownKeyShowsAsItselfEvenWithArguments) {
    EXPECT_EQ(L10n::t("app.nothing.here"), "app.nothing.here");
    // A missing key is returned as written, and the argument 5 is not substituted into its %d.
    EXPECT_EQ(L10n::t("app.nothing.%d", 5), "app.nothing.%d");
}

TEST_F(L10nTest, ChosenLanguageWinsOverPreferredLanguages) {
    prefer({"de-DE"});
    // This compares against the German overlay rather than a literal, so only the choice of table
    // is under test.
    EXPECT_EQ(L10n::t("app.ok"), L10n::overlays().at(Language::de).at("app.ok"));
    L10n::setLanguage(Language::ko);
    EXPECT_EQ(L10n::t("app.cancel"), "취소");
}

TEST_F(L10nTest, SystemFollowsThePreferredLanguagesAtEachLookup) {
    // Changing the source between calls changes the result, so the source is asked on each lookup
    // rather than once.
    prefer({"ko-KR"});
    EXPECT_EQ(L10n::t("app.ok"), "확인");
    prefer({"en-US"});
    EXPECT_EQ(L10n::t("app.ok"), "OK");
}

TEST_F(L10nTest, NameOfSystemFollowsTheInterfaceLanguageOthersAreFixed) {
    L10n::setLanguage(Language::en);
    // Only the name of `system` is translated. Every other language is named in its own tongue,
    // whatever the interface language is.
    EXPECT_EQ(name(Language::system), "System Language");
    EXPECT_EQ(name(Language::de), "Deutsch");
    L10n::setLanguage(Language::ko);
    EXPECT_EQ(name(Language::system), "시스템 언어");
    EXPECT_EQ(name(Language::de), "Deutsch");
    EXPECT_EQ(name(Language::ptBR), "Português (Brasil)");
}

// MARK: fallbacks on a small table

class L10nFixtureTest : public ::testing::Test {
protected:
    static L10nTables fixture() {
        // There is no Japanese file, so Japanese base texts are empty. The de file has only
        // app.hello, fr is not JSON and so yields no overlay, and xx is none of the language
        // codes.
        const std::vector<L10nFile> files{
            {"en", R"({"app.hello": "Hello %@", "app.seconds": "%.1f s", "app.plain": "Plain"})"},
            {"ko", R"({"app.hello": "%@ 안녕", "app.seconds": "%.1f초", "app.koOnly": "한국어만"})"},
            {"de", R"({"app.hello": "Hallo %@"})"},
            {"fr", "not json"},
            {"xx", R"({"app.hello": "ignored"})"},
        };
        return L10nTables::fromFiles(files);
    }
};

TEST_F(L10nFixtureTest, MissingOverlayTextFallsBackToEnglishInTheOverlayLocale) {
    const L10nTables tables = fixture();
    const std::vector<L10nArgument> number{1.5};
    // The de overlay lacks app.seconds, so the English %.1f s is used but formatted with the
    // German comma.
    EXPECT_EQ(tables.text("app.seconds", Language::de, number), "1,5 s");
    EXPECT_EQ(tables.text("app.plain", Language::de, {}), "Plain");
    const std::vector<L10nArgument> who{std::string("Ana")};
    EXPECT_EQ(tables.text("app.hello", Language::de, who), "Hallo Ana");
    // A language without an overlay (its file did not parse) shows English.
    EXPECT_EQ(tables.text("app.hello", Language::fr, who), "Hello Ana");
}

TEST_F(L10nFixtureTest, MissingBaseTextFallsBackToEnglishAndNoTextShowsTheKey) {
    const L10nTables tables = fixture();
    EXPECT_EQ(tables.text("app.plain", Language::ja, {}), "Plain");
    EXPECT_EQ(tables.text("app.koOnly", Language::ko, {}), "한국어만");
    // For English the only fallback is the key itself: the Korean text is never borrowed.
    EXPECT_EQ(tables.text("app.koOnly", Language::en, {}), "app.koOnly");
    EXPECT_EQ(tables.text("app.missing", Language::ko, {}), "app.missing");
}

// Only the word before the first dot decides the table. tabBar and tabFinder share the second
// table, and nothing here lands in the third.
TEST_F(L10nFixtureTest, KeysAreFiledByTheirFirstWord) {
    const std::vector<L10nFile> files{
        {"en", R"({"app.a": "A", "tabBar.b": "B", "tabFinder.c": "C", "input.d": "D"})"}};
    const L10nTables tables = L10nTables::fromFiles(files);
    ASSERT_EQ(tables.tables.size(), 4u);
    EXPECT_TRUE(tables.tables[0].contains("app.a"));
    EXPECT_TRUE(tables.tables[1].contains("tabBar.b"));
    EXPECT_TRUE(tables.tables[1].contains("tabFinder.c"));
    EXPECT_TRUE(tables.tables[2].empty());
    EXPECT_TRUE(tables.tables[3].contains("input.d"));
}

TEST_F(L10nFixtureTest, AuditNamesEveryKindOfDefect) {
    L10nTables tables;
    // Each triple lists Korean, English and Japanese text, as the literals show. app.a sits in two
    // tables and its Japanese text swaps %d and %@, while app.b has an empty Japanese text.
    tables.tables = {{{"app.a", {"가 %d · %@", "A %d · %@", "あ %@ · %d"}}, {"app.b", {"나", "B", ""}}},
                     {{"app.a", {"가", "A", "あ"}}},
                     {},
                     {}};
    // The German overlay reverses the arguments of app.a, leaves app.b empty and adds app.z, which
    // no base table has.
    tables.overlays[Language::de] = {{"app.a", "%@ · %d A"}, {"app.b", ""}, {"app.z", "Z"}};
    std::vector<std::string> problems = tables.problems();
    // Each line is a Korean label for the defect kind (duplicate key, differing format, empty
    // translation, or text without a source), then the language for overlay problems, then the
    // key.
    const std::vector<std::string> expected{"겹침 app.a",    "서식 다름 app.a",  "서식 다름 de app.a",
                                            "빈 번역 app.b", "빈 번역 de app.b", "원문 없음 de app.z"};
    for (const std::string& line : expected) {
        EXPECT_NE(std::find(problems.begin(), problems.end(), line), problems.end()) << line;
    }
    // Every other overlay language lacks both keys.
    EXPECT_NE(std::find(problems.begin(), problems.end(), "빠짐 pt-BR app.b"), problems.end());
    // Lines come back sorted, so the order of the output does not depend on table iteration.
    EXPECT_TRUE(std::is_sorted(problems.begin(), problems.end()));
}

// MARK: placeholders and formatting

TEST(L10nPlaceholdersTest, ListsSortedPlaceholdersWithoutPercentSigns) {
    // Position prefixes such as 1$ are dropped and %% is not a placeholder, so both texts give the
    // sorted pair @ then d. Precision stays part of the spec, as in .1f.
    EXPECT_EQ(L10n::placeholders("%1$@ of %d%%"), (std::vector<std::string>{"@", "d"}));
    EXPECT_EQ(L10n::placeholders("%d attached · %@"), (std::vector<std::string>{"@", "d"}));
    EXPECT_EQ(L10n::placeholders("%.1f s"), std::vector<std::string>{".1f"});
    EXPECT_TRUE(L10n::placeholders("no percent").empty());
}

TEST(L10nFormatTest, FormatsPrintfStyle) {
    struct Case {
        std::string format;
        std::vector<L10nArgument> arguments;
        std::string locale;
        std::string expected;
    };
    // At one decimal, 0.25 becomes 0,2 in French, rounding the tie to the even digit. An integer
    // given to %.1f is widened, so 2 gives 2,0. A double given to %d is truncated, so 3.9 gives 3.
    // An integer given to %@ is written in decimal.
    const std::vector<Case> cases{
        {"%d attached · %@", {std::int64_t{2}, std::string("4 MB")}, "en", "2 attached · 4 MB"},
        {"%.1f s", {0.25}, "fr", "0,2 s"},
        {"%.1f s", {std::int64_t{2}}, "pt-BR", "2,0 s"},
        {"%.1f 秒", {1.0}, "zh-Hans", "1.0 秒"},
        {"%2$@ then %1$@", {std::string("a"), std::string("b")}, "en", "b then a"},
        {"100%% of %d", {std::int64_t{7}}, "en", "100% of 7"},
        // A placeholder without a fitting argument stays as written instead of reading past the arguments.
        {"%@ and %@", {std::string("one")}, "en", "one and %@"},
        {"%d items", {std::string("text")}, "en", "%d items"},
        {"%d items", {3.9}, "en", "3 items"},
        {"%@!", {std::int64_t{-4}}, "en", "-4!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatText(c.format, c.arguments, c.locale), c.expected) << c.format;
    }
}

// MARK: resolving the language

TEST(L10nResolveTest, ChosenLanguageIsReturnedUnchanged) {
    const std::vector<std::string> preferred{"fr"};
    // An explicit choice is returned even when the preferred list names another language.
    EXPECT_EQ(L10n::resolved(Language::ja, preferred), Language::ja);
}

TEST(L10nResolveTest, SystemResolvesFromThePreferredList) {
    struct Case {
        std::vector<std::string> preferred;
        Language expected;
    };
    // Entries are tried in order and the first supported one wins, so nb-NO is skipped for de-AT
    // and zh-TW beats en. Matching ignores case and accepts _ as a separator. Chinese goes to
    // Traditional for a Hant script or the TW, HK and MO regions, but an explicit Hans script
    // outranks the HK region, and other Chinese is Simplified. Any Portuguese becomes pt-BR.
    // Unsupported entries or an empty list give English.
    const std::vector<Case> cases{
        {{"zh-Hant-TW"}, Language::zhHant},  {{"zh-TW"}, Language::zhHant},
        {{"zh_HK"}, Language::zhHant},       {{"zh-MO"}, Language::zhHant},
        {{"zh-Hans-HK"}, Language::zhHans},  {{"zh"}, Language::zhHans},
        {{"zh-CN"}, Language::zhHans},       {{"zh-SG"}, Language::zhHans},
        {{"pt-PT"}, Language::ptBR},         {{"pt"}, Language::ptBR},
        {{"EN-gb"}, Language::en},           {{"nb-NO", "de-AT"}, Language::de},
        {{"system", "fr"}, Language::fr},    {{"--", "_", "ko"}, Language::ko},
        {{"he-IL"}, Language::en},           {{}, Language::en},
        {{"zh-TW", "en"}, Language::zhHant}, {{"UK"}, Language::uk},
    };
    for (const Case& c : cases) {
        // This names the failing case by its first entry, and an empty list is labelled as such.
        const std::string shown = c.preferred.empty() ? "(empty)" : c.preferred.front();
        EXPECT_EQ(L10n::resolved(Language::system, c.preferred), c.expected) << shown;
    }
}

// MARK: threads

TEST_F(L10nTest, LanguageMayBeReadAndAssignedFromAnyThread) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    std::atomic<int> unexpected{0};
    // Three readers loop until stopped, counting any text or language outside what the writer can
    // produce.
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const std::string text = L10n::t("app.ok");
                if (text != "OK" && text != "확인") {
                    ++unexpected;
                }
                const Language language = L10n::language();
                // `system` is allowed because readers may run before the first setLanguage, while
                // the value SetUp left is still in place.
                if (language != Language::en && language != Language::ko && language != Language::system) {
                    ++unexpected;
                }
            }
        });
    }
    for (int i = 0; i < 2000; ++i) {
        // This alternates ko and en 2000 times, and every 500th pass also replaces the
        // preferred-languages source while readers may be using it.
        L10n::setLanguage(i % 2 == 0 ? Language::ko : Language::en);
        if (i % 500 == 0) {
            prefer({"en"});
        }
    }
    stop = true;
    // Readers are stopped and joined before the counter is read, so every count is included.
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(unexpected.load(), 0);
}

} // namespace
} // namespace corvane::core
