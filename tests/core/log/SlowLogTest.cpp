/*
 * Tests SlowLog, which formats one line per slow tab switch, decides what counts as slow, and
 * appends to a capped private file. Once the file goes over its cap, it is cut to the whole lines
 * of its newer half. Formatting and trimming are pure functions tested directly. The fixture gives
 * each append test a temporary home and covers the file's place, its permissions, trimming at the
 * cap and refusal to follow links.
 */
#include "core/log/SlowLog.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace fs = std::filesystem;
using namespace corvane::core;
using namespace std::chrono_literals;
using corvane::test::readFile;
using corvane::test::TempHome;
using corvane::test::writeFile;

namespace {
// 2026-03-01 12:34:56.999 UTC
const auto at = std::chrono::system_clock::time_point(1772368496999ms);
} // namespace

TEST(SlowLogLine, FormatsEachValueInItsPlace) {
    struct Case {
        const char* name;
        double total;
        std::optional<double> wait;
        std::string expected;
    };
    // The stamp shows whole seconds with a Z. Totals of 150.4 and 149.6 both print as 150, a stage
    // of 89.5 prints as 90, and a 12.5 wait prints as 12. The wait part appears only when a wait
    // is given.
    const Case cases[] = {
        {"click: nothing between 번 and the parenthesis", 150.4, std::nullopt,
         "2026-03-01T12:34:56Z 전환 150ms (단계 90ms, 다시 배치 2번) com.a → com.b 탭 5: raise 3ms, size "
         "80ms"},
        {"key: the wait in whole milliseconds", 149.6, 12.5,
         "2026-03-01T12:34:56Z 전환 150ms (단계 90ms, 다시 배치 2번, 키 뒤 대기 12ms) com.a → com.b 탭 5: "
         "raise 3ms, "
         "size 80ms"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SlowLog::line(at, c.total, 89.5, c.wait, "com.a", "com.b", 5, 2, "raise 3ms, size 80ms"),
                  c.expected)
            << c.name;
    }
}

TEST(SlowLogLine, EscapesBundleIdentifiersButNotTheSteps) {
    // The bundle identifiers are escaped, but the steps text is written as given, so its tab stays
    // a raw tab.
    EXPECT_EQ(
        SlowLog::line(at, 200, 100, std::nullopt, "com.a\nx", "com.b\x1B", 2, 0, "s\t1"),
        "2026-03-01T12:34:56Z 전환 200ms (단계 100ms, 다시 배치 0번) com.a\\nx → com.b\\u{1B} 탭 2: s\t1");
}

TEST(SlowLogLine, OnlySwitchesAboveTheThresholdAreSlow) {
    // The threshold is strictly above 150: 150 itself is not slow, and neither is NaN.
    EXPECT_FALSE(SlowLog::isSlow(149.6));
    EXPECT_FALSE(SlowLog::isSlow(150));
    EXPECT_TRUE(SlowLog::isSlow(150.4));
    EXPECT_FALSE(SlowLog::isSlow(std::nan("")));
}

TEST(SlowLogTrim, KeepsWholeNewerLinesWithinHalfTheCap) {
    struct Case {
        std::string bytes;
        std::int64_t cap;
        std::string kept;
    };
    // The function keeps the last cap/2 bytes, then drops everything through the first line feed.
    // A zero or negative cap keeps nothing.
    const Case cases[] = {
        {"aaaa\nbbbb\ncccc\n", 12, "cccc\n"}, // last 6 bytes "\ncccc\n": cut after the first line feed
        {"aaaa\nbbbb\ncccc\n", 10, ""},       // "cccc\n": its only line feed ends it
        {"xxxxxxxxxx", 8, "xxxx"},            // no line feed: all kept bytes stay, starting inside a line
        {"ab\n", 1000, ""},                   // shorter than half the cap: all bytes, then cut
        {"ab\n", 0, ""},
        {"ab\n", -5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SlowLog::trimmed(c.bytes, c.cap), c.kept) << c.bytes << " / " << c.cap;
    }
}

namespace {

class SlowLogAppend : public ::testing::Test {
protected:
    std::string content() { return readFile(SlowLog::file()).value_or("<none>"); }
    // Fills the file with 100-byte numbered lines.
    void fill(std::size_t lines) {
        // Each line is "line i " padded with dots to 99 bytes plus a line feed, so it is exactly
        // 100 bytes and its number sits at the start.
        fs::create_directories(SlowLog::file().parent_path());
        std::string bytes;
        for (std::size_t i = 0; i < lines; ++i) {
            std::string line = "line " + std::to_string(i) + " ";
            line.resize(99, '.');
            bytes += line + "\n";
        }
        writeFile(SlowLog::file(), bytes);
    }

    TempHome home;
};

} // namespace

TEST_F(SlowLogAppend, CreatesThePrivateFileInTheDataFolder) {
    // The file sits under the home's Application Support folder, and each append adds a line feed.
    EXPECT_EQ(SlowLog::file(), home.path() / "Library/Application Support/Corvane/slow-switch.log");
    SlowLog::append("one", SlowLog::file(), SlowLog::maxBytes);
    SlowLog::append("two", SlowLog::file(), SlowLog::maxBytes);
    EXPECT_EQ(content(), "one\ntwo\n");
    // The file must have no permission bits for group or others.
    EXPECT_EQ(fs::status(SlowLog::file()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

TEST_F(SlowLogAppend, TrimsOnlyAboveTheCapToWholeLinesOfTheNewerHalf) {
    fill(1999);                                                                // 199,900 bytes
    // 199,900 bytes plus 99 x's and a line feed make exactly 200,000, which is not over the cap.
    SlowLog::append(std::string(99, 'x'), SlowLog::file(), SlowLog::maxBytes); // exactly 200,000: kept
    EXPECT_EQ(fs::file_size(SlowLog::file()), 200'000u);

    // An empty line still adds its line feed, taking the file to 200,001 bytes and triggering the
    // trim.
    SlowLog::append("", SlowLog::file(), SlowLog::maxBytes); // 200,001: trimmed
    const std::string after = content();
    EXPECT_LE(after.size(), 100'000u);
    EXPECT_EQ(after.size(), 100'000u - 99);
    // The kept half began one byte into a line, which is dropped, so the file starts at a whole line.
    EXPECT_EQ(after.substr(0, 10), "line 1001 ");
    // The end is the x line followed by the line feed of the empty append.
    EXPECT_EQ(after.substr(after.size() - 101), std::string(99, 'x') + "\n\n");
}

TEST_F(SlowLogAppend, ZeroOrNegativeCapLeavesTheFileEmpty) {
    // fill rewrites three lines before each cap, so each cap is tested on a non-empty file.
    for (const std::int64_t cap :
         {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min()}) {
        fill(3);
        SlowLog::append("line", SlowLog::file(), cap);
        EXPECT_EQ(content(), "") << cap;
    }
}

TEST_F(SlowLogAppend, NeverWritesOrTrimsThroughAPlantedLink) {
    fs::create_directories(SlowLog::file().parent_path());
    const fs::path target = home.path() / "target";
    // 300,000 bytes is over the cap, so a trim through the link would show as a shrunken target.
    const std::string big(300'000, 'p');
    writeFile(target, big);
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        hard ? fs::create_hard_link(target, SlowLog::file()) : fs::create_symlink(target, SlowLog::file());
        SlowLog::append("line", SlowLog::file(), SlowLog::maxBytes);
        EXPECT_EQ(readFile(target), big);
        fs::remove(SlowLog::file());
    }
}
