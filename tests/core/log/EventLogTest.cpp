/*
 * Tests EventLog's text helpers and its file writing. The helpers escape control and invisible
 * characters, mask quoted titles, quote at most thirty user-perceived characters and print whole
 * numbers, while plainTitle turns breaks and direction controls into spaces. The fixture pins a
 * virtual clock, a time zone, a capturing system log sink and a temporary home, and restores the
 * zone and sink afterward. The writing tests cover the stamp, the normal and full modes, the
 * cached handle, rotation, retry after a failed rotation, and refusal to write through links.
 */
#include "core/log/EventLog.h"

#include "platform/dispatch/Scheduler.h"
#include "platform/sim/VirtualScheduler.h"
#include "platform/system/SystemLog.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace corvane::core;
using namespace std::chrono_literals;
using corvane::test::readFile;
using corvane::test::TempHome;
using corvane::test::writeFile;

// ---- message helpers ----

TEST(EventLogText, EscapesControlAndFormatCharacters) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain 한국어 text", "plain 한국어 text"},
        {"a\tb\nc\rd", R"(a\tb\nc\rd)"},
        {"esc\x1B[0m", "esc\\u{1B}[0m"},
        {"zero\u200Bwidth", "zero\\u{200B}width"},
        {"\u202Eevil", "\\u{202E}evil"},
        {"del\x7F", "del\\u{7F}"},
        {"nel\u0085", "nel\\u{85}"},
        {"bom\uFEFF", "bom\\u{FEFF}"},
        {std::string("nul\0x", 5), "nul\\u{0}x"},
        {"\xF3\xA0\x80\x81tag", "\\u{E0001}tag"},
        {"", ""},
        // A byte that is not UTF-8 comes out as U+FFFD, so a line is always valid UTF-8.
        {"bad\xFF", "bad\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventLog::escaped(c.in), c.out) << c.in;
    }
}

TEST(EventLogText, MasksEveryQuotedTitle) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Each quoted span becomes the placeholder. An opening mark left unclosed is masked to the end
    // and closed, and a lone closing mark is kept. The first closing mark ends a span, so in the
    // nested case "y›" stays outside it.
    const Case cases[] = {
        {"a‹doc›b‹x", "a‹제목›b‹제목›"},
        {"a›b", "a›b"},
        {"‹‹x›y›", "‹제목›y›"},
        {"‹›", "‹제목›"},
        {"창 ‹비밀 문서.txt› 묶음", "창 ‹제목› 묶음"},
        {"no titles", "no titles"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventLog::masked(c.in), c.out) << c.in;
    }
}

TEST(EventLogText, QuotesAtMostThirtyCharactersWithoutQuoteMarks) {
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    // A 40-character title keeps its first 30. Quote marks inside the input are removed, and the
    // marks are then added back around the result.
    EXPECT_EQ(EventLog::title(forty), "‹" + forty.substr(0, 30) + "›");
    EXPECT_EQ(EventLog::title("‹a›"), "‹a›");
    EXPECT_EQ(EventLog::title(""), "‹›");
    // Characters, not bytes or scalars: a thumbs-up with skin tone is one, a decomposed é is one.
    std::string emoji;
    for (int i = 0; i < 31; ++i) {
        emoji += "\U0001F44D\U0001F3FD";
    }
    std::string thirty;
    for (int i = 0; i < 30; ++i) {
        thirty += "\U0001F44D\U0001F3FD";
    }
    EXPECT_EQ(EventLog::title(emoji), "‹" + thirty + "›");
    // Marks are removed after cutting, so the quoted part can be shorter than thirty.
    EXPECT_EQ(EventLog::title(std::string(29, 'x') + "›yz"), "‹" + std::string(29, 'x') + "›");
}

TEST(EventLogText, WritesWholeNumbersAndQuestionMarksForWhatHasNone) {
    struct Case {
        double in;
        std::string out;
    };
    // Values are cut toward zero, and -0.7 and -0.0 both print as "0". Anything not finite or at
    // least 1e15 in size prints as "?", so 999999999999999 is the largest value shown.
    const Case cases[] = {
        {std::numeric_limits<double>::infinity(), "?"},
        {-std::numeric_limits<double>::infinity(), "?"},
        {std::nan(""), "?"},
        {1e15, "?"},
        {-1e15, "?"},
        {1e300, "?"},
        {999999999999999.0, "999999999999999"},
        {-999999999999999.0, "-999999999999999"},
        {-0.7, "0"},
        {-0.0, "0"},
        {1439.9, "1439"},
        {-1439.9, "-1439"},
        {0.0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventLog::int_(c.in), c.out) << c.in;
    }
}

TEST(EventLogText, PlainTitleTurnsInvisibleBreaksAndDirectionsIntoSpaces) {
    // Line and paragraph separators, CR, LF, tab, U+0085 and the bidi embedding, override and
    // isolate controls each become one space, so CRLF becomes two spaces. A zero-width space and
    // the LRM and RLM marks are kept.
    EXPECT_EQ(plainTitle("a\u2028b\u202Ec"), "a b c");
    EXPECT_EQ(plainTitle("zero\u200Bwidth\u200E\u200F"), "zero\u200Bwidth\u200E\u200F");
    EXPECT_EQ(plainTitle("p\u2029q\r\nr\ts\u0085"), "p q  r s ");
    EXPECT_EQ(plainTitle("\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069"), std::string(9, ' '));
    EXPECT_EQ(plainTitle("  keeps  spacing "), "  keeps  spacing ");
    EXPECT_EQ(plainTitle(""), "");
}

// ---- writing lines ----

namespace {

// 2026-03-01 12:34:56.7899 UTC, which is 21:34:56.789 in Seoul (milliseconds are cut, not rounded).
const auto pinnedTime = std::chrono::system_clock::time_point(1772368496789900us);
// The width of the timestamp at the start of each line, used to check the length of the line built
// in the rotation test.
constexpr std::size_t stampBytes = 23; // "yyyy-MM-dd HH:mm:ss.SSS"

// SetUp closes any cached handle first so no test writes through a file left open by an earlier
// one. It then installs the virtual clock and saves the previous zone and log sink, which TearDown
// puts back.
class EventLogWrite : public ::testing::Test {
protected:
    void SetUp() override {
        EventLog::closeFile();
        platform::installScheduler(clock);
        previousZone = EventLog::setTimeZone("Asia/Seoul");
        previousSink =
            platform::system::setLogSink([this](std::string_view line) { system.emplace_back(line); });
    }
    void TearDown() override {
        EventLog::closeFile();
        EventLog::setTimeZone(previousZone);
        platform::installScheduler(nullptr);
        platform::system::setLogSink(previousSink);
    }

    std::string content(bool full = false) { return readFile(EventLog::file(full)).value_or("<none>"); }

    // EventLog::directory() resolves under this home, as the first writing test checks.
    TempHome home;
    std::vector<std::string> system;
    std::shared_ptr<platform::sim::VirtualScheduler> clock =
        std::make_shared<platform::sim::VirtualScheduler>(pinnedTime);
    std::optional<std::string> previousZone;
    platform::system::LogSink previousSink;
};

} // namespace

TEST_F(EventLogWrite, NormalLineIsTimedEscapedAndMasked) {
    // A normal-mode line has the Seoul-time stamp with milliseconds cut, the tag, then the text
    // with the title masked and controls escaped. Nothing reaches the system log, and the
    // full-mode file is never created.
    EXPECT_EQ(EventLog::directory(), home.path() / "Library/Logs/Corvane");
    EventLog::write("엔진", "창 " + EventLog::title("Secret\tPlan") + "\n묶음\x1B", false);
    EXPECT_EQ(content(), "2026-03-01 21:34:56.789 엔진 창 ‹제목›\\n묶음\\u{1B}\n");
    EXPECT_TRUE(system.empty());
    EXPECT_FALSE(fs::exists(EventLog::file(true)));
}

TEST_F(EventLogWrite, FullLineKeepsTitlesAndReachesTheSystemLog) {
    EventLog::write("자동", "창 " + EventLog::title("Secret") + "\t끝", true);
    // A full-mode line keeps the title. The system log receives it without a stamp, as "Corvane",
    // the tag, a colon and the text.
    EXPECT_EQ(content(true), "2026-03-01 21:34:56.789 자동 창 ‹Secret›\\t끝\n");
    EXPECT_EQ(system, std::vector<std::string>{"Corvane 자동: 창 ‹Secret›\\t끝"});
    EXPECT_FALSE(fs::exists(EventLog::file(false)));
}

TEST_F(EventLogWrite, TimesFollowTheClockAndZone) {
    // The zone is read on each write without reopening the file: the New York line is four hours
    // behind the UTC line.
    clock->advance(24h * 200);
    EventLog::setTimeZone("America/New_York");
    EventLog::write("앱", "a", false);
    EventLog::setTimeZone("UTC");
    EventLog::write("앱", "b", false);
    EXPECT_EQ(content(), "2026-09-17 08:34:56.789 앱 a\n2026-09-17 12:34:56.789 앱 b\n");
}

TEST_F(EventLogWrite, CachedHandleIsNotKeyedByMode) {
    // The handle opened by the normal-mode write is reused, so the full-mode line lands in the
    // normal file. Its title is still kept, since masking follows the mode.
    EventLog::write("앱", "first", false);
    EventLog::write("앱", "second " + EventLog::title("t"), true);
    EXPECT_EQ(content(), "2026-03-01 21:34:56.789 앱 first\n2026-03-01 21:34:56.789 앱 second ‹t›\n");
    EXPECT_FALSE(fs::exists(EventLog::file(true)));
}

TEST_F(EventLogWrite, AppendsToAnExistingLog) {
    // An existing file is appended to, not truncated.
    fs::create_directories(EventLog::directory());
    writeFile(EventLog::file(false), "earlier\n");
    EventLog::write("앱", "x", false);
    EXPECT_EQ(content(), "earlier\n2026-03-01 21:34:56.789 앱 x\n");
}

TEST_F(EventLogWrite, RotatesOnlyPastTheLimitToTheOneOlderGeneration) {
    const std::string line = "2026-03-01 21:34:56.789 앱 x\n";
    ASSERT_EQ(line.size(), stampBytes + std::string(" 앱 x\n").size());
    fs::create_directories(EventLog::directory());
    // Prefilled to maxBytes minus one line, so the first write ends exactly at maxBytes.
    writeFile(EventLog::file(false), std::string(EventLog::maxBytes - line.size() - 1, '.') + "\n");
    writeFile(EventLog::olderFile(false), "oldest\n");

    EventLog::write("앱", "x", false); // exactly at the limit: kept
    EXPECT_EQ(fs::file_size(EventLog::file(false)), EventLog::maxBytes);
    EXPECT_EQ(readFile(EventLog::olderFile(false)), "oldest\n");

    // Rotation is checked after a write, and the file that went over the limit moves whole, at
    // maxBytes plus one line.
    EventLog::write("앱", "x", false); // past it: moved, replacing the older generation
    EXPECT_FALSE(fs::exists(EventLog::file(false)));
    EXPECT_EQ(fs::file_size(EventLog::olderFile(false)), EventLog::maxBytes + line.size());

    EventLog::write("앱", "x", false); // a fresh file
    EXPECT_EQ(content(), line);
    EXPECT_EQ(fs::file_size(EventLog::olderFile(false)), EventLog::maxBytes + line.size());
}

TEST_F(EventLogWrite, FailedRotationIsRetriedByTheNextWrite) {
    fs::create_directories(EventLog::directory());
    // The file already holds maxBytes, so the next write takes it over the limit.
    writeFile(EventLog::file(false), std::string(EventLog::maxBytes, '.'));
    // A non-empty folder in the older generation's place can neither be removed nor replaced.
    fs::create_directories(EventLog::olderFile(false) / "blocker");

    EventLog::write("앱", "x", false);
    const auto grown = fs::file_size(EventLog::file(false));
    EXPECT_GT(grown, EventLog::maxBytes);

    fs::remove_all(EventLog::olderFile(false));
    EventLog::write("앱", "y", false);
    EXPECT_FALSE(fs::exists(EventLog::file(false)));
    // The "y" line has the same length as the "x" line, so the older file holds the grown file
    // plus one more line.
    EXPECT_EQ(fs::file_size(EventLog::olderFile(false)), grown + (grown - EventLog::maxBytes));
}

TEST_F(EventLogWrite, NeverWritesThroughAPlantedLink) {
    fs::create_directories(EventLog::directory());
    const fs::path target = home.path() / "target";
    writeFile(target, "precious\n");

    // A hard link is refused as well as a symbolic one, and both writes leave the target
    // unchanged.
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        hard ? fs::create_hard_link(target, EventLog::file(false))
             : fs::create_symlink(target, EventLog::file(false));
        EventLog::write("앱", "dropped", false);
        EventLog::write("앱", "dropped again", false);
        EXPECT_EQ(readFile(target), "precious\n");

        // Nothing was cached, so once the link is gone the next write opens a real log.
        fs::remove(EventLog::file(false));
        EventLog::write("앱", "kept", false);
        EXPECT_EQ(content(), "2026-03-01 21:34:56.789 앱 kept\n");
        // Closing and removing the file lets the second pass of the loop plant its link at a clear
        // path.
        EventLog::closeFile();
        fs::remove(EventLog::file(false));
    }
}

TEST_F(EventLogWrite, UnopenableFileDropsTheLineButFullModeStillReachesTheSystemLog) {
    // A directory sits where the full-mode file goes, so the line is dropped and the directory is
    // left untouched, yet the system log still receives it.
    fs::create_directories(EventLog::file(true)); // a folder where the file should be
    EventLog::write("세션", "line", true);
    EXPECT_EQ(system, std::vector<std::string>{"Corvane 세션: line"});
    EXPECT_TRUE(fs::is_directory(EventLog::file(true)));
}
