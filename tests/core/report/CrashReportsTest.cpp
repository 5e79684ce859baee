/*
 * Tests finding and summarising crash reports. isOwnCrashReport filters file names, and
 * newestCrashReport picks the newest matching file in a folder modified after a cut-off.
 * crashSummary turns a report's text into a header line plus the faulting thread's frames. The
 * folder tests write files into a temporary home with modification times set relative to a cut-off
 * one hour before the fixture is built.
 */
#include "core/report/CrashReports.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using namespace std::chrono_literals;

namespace {

TEST(CrashReportsTest, onlyReportsOfTheTwoProgramsCount) {
    // Accepted names are one of two program prefixes, a hyphen, then .ips or .crash. The part
    // between may be empty.
    for (const char* name :
         {"Corvane-2024-05-01-1015.ips", "CorvaneGuardian-2024-05-01-1015.crash", "Corvane-.ips"}) {
        EXPECT_TRUE(isOwnCrashReport(name)) << name;
    }
    // Each of these is rejected: no hyphen after the prefix, a lowercase prefix, an uppercase
    // extension, an extra trailing extension, a foreign prefix, or no extension.
    for (const char* name : {"Corvane.ips", "corvane-x.ips", "Corvane-x.IPS", "Corvane-x.ips.txt",
                             "Other-1.ips", "CorvaneGuardian.crash", "Corvane-x"}) {
        EXPECT_FALSE(isOwnCrashReport(name)) << name;
    }
}

class NewestCrashReportTest : public testing::Test {
public:
    // Writes a small file, sets its modification time, and returns the path so tests can compare
    // it with the result.
    std::filesystem::path put(const std::string& name, std::filesystem::file_time_type modified) {
        const auto file = folder / name;
        test::writeFile(file, "{}\n{}");
        std::filesystem::last_write_time(file, modified);
        return file;
    }
    test::TempHome home;
    std::filesystem::path folder = home.path() / "DiagnosticReports";
    std::filesystem::file_time_type cutoff = std::filesystem::file_time_type::clock::now() - 1h;

    void SetUp() override { std::filesystem::create_directories(folder); }
};

TEST_F(NewestCrashReportTest, withoutACutOffThereIsNone) {
    put("Corvane-1.ips", cutoff + 1s);
    // With no cut-off there is never a result, even when a matching report is newer than any time.
    EXPECT_EQ(newestCrashReport(std::nullopt, folder), std::nullopt);
}

TEST_F(NewestCrashReportTest, aReportAtTheCutOffDoesNotCountOneASecondLaterDoes) {
    // The comparison is strictly after. A file stamped exactly at the cut-off is left out, and one
    // a second later is returned.
    put("Corvane-old.ips", cutoff);
    EXPECT_EQ(newestCrashReport(cutoff, folder), std::nullopt);
    const auto later = put("CorvaneGuardian-new.crash", cutoff + 1s);
    EXPECT_EQ(newestCrashReport(cutoff, folder), later);
}

TEST_F(NewestCrashReportTest, theLatestOfSeveralWinsAndOtherFilesAreIgnored) {
    put("Corvane-a.ips", cutoff + 5s);
    const auto newest = put("CorvaneGuardian-b.ips", cutoff + 9s);
    // These are newer than the winner but have a foreign prefix or an uppercase extension, so the
    // 9-second file beats the 5-second one.
    put("Other-c.ips", cutoff + 20s);
    put("Corvane-d.IPS", cutoff + 20s);
    EXPECT_EQ(newestCrashReport(cutoff, folder), newest);
}

TEST_F(NewestCrashReportTest, aMissingFolderGivesNone) {
    EXPECT_EQ(newestCrashReport(cutoff, home.path() / "nothing"), std::nullopt);
}

// crashSummary reads the JSON after the first line feed, so a report needs a one-line header
// first.
std::string report(const std::string& body) {
    return "{\"app_name\":\"Corvane\"}\n" + body;
}

struct SummaryCase {
    const char* story;
    std::string text;
    std::optional<std::string> expected;
};

class CrashSummaryTest : public testing::TestWithParam<SummaryCase> {};

TEST_P(CrashSummaryTest, summarises) {
    EXPECT_EQ(crashSummary(GetParam().text), GetParam().expected) << GetParam().story;
}

// There is no summary without a line feed, with a body that is not an object, without a threads
// array, with non-object threads, or with a faulting thread outside 0 to count-1. A missing type
// or cpu shows as ?, and a missing signal as nothing, so cpuType alone gives "?  ARM-64". A frame
// line is its index, then the image name or ? (when the index is missing, out of range or the
// image has no name), then +offset (0 when missing), then the symbol.
INSTANTIATE_TEST_SUITE_P(
    Summaries, CrashSummaryTest,
    testing::Values(
        SummaryCase{"no line feed", "{\"threads\":[]}", std::nullopt},
        SummaryCase{"not JSON", report("{"), std::nullopt},
        SummaryCase{"not an object", report("[]"), std::nullopt},
        SummaryCase{"no threads", report("{}"), std::nullopt},
        SummaryCase{"threads not objects", report("{\"threads\":[1]}"), std::nullopt},
        SummaryCase{"faulting thread out of range", report("{\"threads\":[{}],\"faultingThread\":1}"),
                    std::nullopt},
        SummaryCase{"negative faulting thread", report("{\"threads\":[{}],\"faultingThread\":-1}"),
                    std::nullopt},
        SummaryCase{"no exception", report("{\"threads\":[{}],\"cpuType\":\"ARM-64\"}"), "?  ARM-64"},
        SummaryCase{
            "frames of the faulting thread",
            report(
                "{\"threads\":[{},{\"frames\":[{\"imageIndex\":1,\"imageOffset\":4242,\"symbol\":\"f\"},"
                "{\"imageOffset\":7},{\"imageIndex\":5,\"symbol\":\"g\"}]}],\"faultingThread\":1,"
                "\"usedImages\":[{\"name\":\"libsystem\"},{\"name\":\"Corvane\"}],"
                "\"exception\":{\"type\":\"EXC_BAD_ACCESS\",\"signal\":\"SIGSEGV\"},\"cpuType\":\"X86-64\"}"),
            "EXC_BAD_ACCESS SIGSEGV X86-64\n0 Corvane +4242 f\n1 ? +7 \n2 ? +0 g"},
        SummaryCase{
            "missing faulting thread means thread 0",
            report("{\"threads\":[{\"frames\":[{\"imageIndex\":0,\"imageOffset\":1,\"symbol\":\"s\"}]}],"
                   "\"usedImages\":[{\"size\":1}]}"),
            "?  ?\n0 ? +1 s"}));

// Of 35 frames only indexes 0 to 19 are printed. Frame 19 appears, s20 never does, and the summary
// ends on frame 19's symbol with no trailing line feed.
TEST(CrashSummaryLimitTest, showsTheFirstTwentyFrames) {
    std::string frames;
    for (int i = 0; i < 35; ++i) {
        frames += std::string(i ? "," : "") + "{\"symbol\":\"s" + std::to_string(i) + "\"}";
    }
    const auto summary = crashSummary(report("{\"threads\":[{\"frames\":[" + frames + "]}]}"));
    ASSERT_TRUE(summary);
    EXPECT_NE(summary->find("\n19 ? +0 s19"), std::string::npos);
    EXPECT_EQ(summary->find("s20"), std::string::npos);
    EXPECT_EQ(summary->back(), '9');
}

} // namespace
