/*
 * Tests the plain-text problem report. problemReport joins a header, the user's note, crash text,
 * environment text and log tails into sections. reportLogTail keeps the end of a log within a byte
 * budget with window titles masked. reportEnvironment lists settings, screens and groups without
 * any window or rule titles. The note suite turns each story into a test name by replacing every
 * non-alphanumeric character with an underscore.
 */
#include "core/report/ReportText.h"

#include "core/model/Tab.h"
#include "core/model/TabGroup.h"
#include "core/store/Settings.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;

namespace {

struct NoteCase {
    const char* story;
    std::string note;
    std::string expected; // the note section's body, "" for none
};

class ReportNoteTest : public testing::TestWithParam<NoteCase> {};

TEST_P(ReportNoteTest, keepsTheTrimmedNoteUpToItsLimit) {
    const auto& c = GetParam();
    // The note is trimmed of surrounding blanks and line breaks and kept up to 5000 characters. An
    // empty or blank note drops its section, leaving just the header and a line feed.
    const auto text = problemReport("H", c.note, std::nullopt, std::nullopt, {}, 100);
    EXPECT_EQ(text, c.expected.empty() ? "H\n" : "H\n\n--- 사용자가 쓴 글\n" + c.expected + "\n");
}

std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += piece;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Notes, ReportNoteTest,
    testing::Values(NoteCase{"empty", "", ""}, NoteCase{"only blanks and breaks", "  \n\t \r\n ", ""},
                    NoteCase{"trimmed", "\n  it froze \n", "it froze"},
                    NoteCase{"6000 letters keep 5000", repeated("a", 6000), repeated("a", 5000)},
                    NoteCase{"emoji count one each", repeated("👩‍👩‍👧", 5001),
                             repeated("👩‍👩‍👧", 5000)}),
    [](const auto& info) {
        std::string name;
        for (char c : std::string(info.param.story)) {
            // The cast to unsigned char keeps std::isalnum defined for every byte value.
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(ReportTextTest, sectionsComeInOrderWithAnEmptyCrashKeptAndEmptyLogsLeftOut) {
    const auto text =
        problemReport("Corvane 1.0 (1) · macOS · menu", "hi", std::string(), std::string("env"),
                      {{"Corvane.log", "a\n"}, {"slow-switch.log", ""}, {"guardian.log", "g\n"}}, 100);
    EXPECT_EQ(text,
              "Corvane 1.0 (1) · macOS · menu\n\n--- 사용자가 쓴 글\nhi\n\n--- crash\n\n\n--- 환경\nenv\n\n"
              "--- Corvane.log\na\n\n\n--- guardian.log\ng\n\n");
}

struct TailCase {
    const char* story;
    std::string text;
    std::size_t maxBytes;
    std::string expected;
};

class ReportTailTest : public testing::TestWithParam<TailCase> {};

TEST_P(ReportTailTest, startsAtAWholeLineAndMasksTitles) {
    EXPECT_EQ(reportLogTail(GetParam().text, GetParam().maxBytes), GetParam().expected) << GetParam().story;
}

// With a 10-byte budget, "0123456789abc\ndefgh" keeps "9abc\ndefgh". That starts mid-line, so
// everything through the first line feed goes and defgh remains. When the kept bytes hold no line
// feed, a multi-byte character split at the start shows as replacement characters. Text after ‹
// becomes a fixed placeholder up to ›, or to the end if unclosed.
INSTANTIATE_TEST_SUITE_P(
    Tails, ReportTailTest,
    testing::Values(
        TailCase{"exactly the budget goes whole", "0123456789", 10, "0123456789"},
        // maxBytes + 10 bytes, the byte before the tail (index 9) a line feed: the tail stays.
        TailCase{"cut right after a line feed", "012345678\nabcdefghij", 10, "abcdefghij"},
        TailCase{"cut inside a line drops the partial line", "0123456789abc\ndefgh", 10, "defgh"},
        TailCase{"a cut character never shows broken", "xx\nab한\ncd", 5, "cd"},
        TailCase{"without a line feed the replacement shows", "ab한글", 5, "\uFFFD\uFFFD글"},
        TailCase{"a quoted title is masked", "x\n창 ‹Secret plan› 옮김\n", 100, "x\n창 ‹제목› 옮김\n"},
        TailCase{"an open quote masks to the end", "y ‹Secret\nmore", 100, "y ‹제목›"},
        // The title is cut by the tail's start: it is still masked, because the whole text was.
        TailCase{"a title cut by the tail is masked", "‹Secret title that is long›\nz", 12, "z"}));

TEST(ReportEnvironmentTest, writesSettingsScreensAndGroupsWithoutTitles) {
    Settings settings;
    // One app id holds a quote, which is escaped in the output, and the ids are listed in sorted
    // order.
    settings.autoGroupApps = {"com.b", "com.a\"q"};
    settings.excludedApps = {};
    // A rule whose title is only blanks counts as having no title condition. Rule titles never
    // appear in the output.
    settings.rules = {{"com.mail", "Inbox", "Mail"}, {"com.notes", "   ", "Notes"}};
    // Sizes and origins print truncated toward zero: 1440.9 shows as 1440, -1440.5 as -1440, and
    // 100.7 as 100.
    const std::vector<Rect> screens{{0, 0, 1440.9, 900}, {-1440.5, 100.7, 1920, 1080}};
    Tab notes(1, 10, "com.notes", "Groceries", {0, 0, 100, 100});
    Tab mail(2, 11, "com.mail", "Inbox", {0, 0, 100, 100});
    // The group holds one tab twice. The output lists all three bundle ids in order with the
    // duplicate kept, and no titles.
    const std::vector<TabGroup> groups{TabGroup(Uuid::random(), {notes, mail, notes}, 0, {0, 0})};
    EXPECT_EQ(reportEnvironment(settings, screens, groups),
              "자동 묶기 켠 앱 [\"com.a\\\"q\", \"com.b\"]\n"
              "규칙 2개\n"
              "  1. com.mail (제목 조건 있음)\n"
              "  2. com.notes\n"
              "제외 앱 []\n"
              "화면 2개 (첫째가 주 화면, 왼쪽 아래 기준 좌표)\n"
              "  1. 1440x900 자리 0,0\n"
              "  2. 1920x1080 자리 -1440,100\n"
              "묶음 1개\n"
              "  1. 탭 3개 [\"com.notes\", \"com.mail\", \"com.notes\"]");
}

// With no apps, rules, screens or groups, each line shows a zero count or an empty list, and the
// last line has no line feed.
TEST(ReportEnvironmentTest, nothingGivesZeroCountsAndEmptyLists) {
    Settings settings;
    settings.excludedApps = {};
    EXPECT_EQ(reportEnvironment(settings, {}, {}),
              "자동 묶기 켠 앱 []\n규칙 0개\n제외 앱 []\n"
              "화면 0개 (첫째가 주 화면, 왼쪽 아래 기준 좌표)\n묶음 0개");
}

} // namespace
