/*
 * Tests building and reading problem-report requests. reportMultipart builds the body that uploads
 * the report text and numbered files, and reportNumber takes a report id from the server's answer.
 * mailDraftURL builds a mailto link, and reportMailText shortens its note or crash text so the
 * link fits mailLinkBytesMax.
 */
#include "core/report/ReportRequest.h"

#include <gtest/gtest.h>

using namespace corvane::core;
using namespace std::string_literals;

namespace {

TEST(ReportMultipartTest, carriesTheReportAndNumberedFiles) {
    // The first file holds a NUL byte, built with an explicit length of 3, so the expected literal
    // needs the s suffix to keep it. Files are numbered from 1 in their filename, and each part
    // ends with CRLF before the next boundary.
    const auto body = reportMultipart("text", {std::string("a\0b", 3), "cc"}, "B");
    EXPECT_EQ(body, "--B\r\nContent-Disposition: form-data; name=\"report\"\r\n"
                    "Content-Type: text/plain; charset=utf-8\r\n\r\ntext\r\n"
                    "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"1\"\r\n"
                    "Content-Type: application/octet-stream\r\n\r\na\0b\r\n"s
                    "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"2\"\r\n"
                    "Content-Type: application/octet-stream\r\n\r\ncc\r\n--B--\r\n"s);
}

struct AnswerCase {
    long status;
    std::string body;
    std::optional<std::string> number;
};

class ReportNumberTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(ReportNumberTest, needsStatus200AndATextId) {
    // A number comes back only for status 200 and an object whose id is a string. Any other
    // status, a numeric id, an array, empty or cut-off JSON, or a missing id gives nullopt.
    EXPECT_EQ(reportNumber(GetParam().status, GetParam().body), GetParam().number) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(Answers, ReportNumberTest,
                         testing::Values(AnswerCase{200, R"({"id":"R-17"})", "R-17"},
                                         AnswerCase{201, R"({"id":"R-17"})", std::nullopt},
                                         AnswerCase{200, R"({"id":42})", std::nullopt},
                                         AnswerCase{200, R"(["R-17"])", std::nullopt},
                                         AnswerCase{200, "", std::nullopt},
                                         AnswerCase{200, "{", std::nullopt},
                                         AnswerCase{200, R"({"number":"R"})", std::nullopt}));

TEST(MailDraftURLTest, encodesAllButLettersMarksAndDigitsOfAnyScript) {
    // Letters and digits of any script stay as they are, while spaces, dots, line feeds and
    // punctuation become percent escapes, so 1.0 becomes 1%2E0. An address containing a space
    // gives no link.
    EXPECT_EQ(mailDraftURL("help@example.com", "Corvane crash report", "안녕 1.0\n日本é!"),
              "mailto:help@example.com?subject=Corvane%20crash%20report&body=안녕%201%2E0%0A日本é%21");
    EXPECT_EQ(mailDraftURL("bad address", "s", "b"), std::nullopt);
}

TEST(ReportMailTextTest, isVersionSystemNoteAndCrash) {
    // The text is the version and system joined by a comma, a blank line, the note as given even
    // if only blanks, a blank line, then the crash text with a final line feed.
    EXPECT_EQ(reportMailText("Corvane 1 (2)", "macOS 14", "  ", "crash", "a@b.c", "s"),
              "Corvane 1 (2), macOS 14\n\n  \n\ncrash\n");
    EXPECT_EQ(reportMailText("V", "S", "", "", "a@b.c", "s"), "V, S\n\n\n");
}

TEST(ReportMailTextTest, aLongNoteIsCutToFitTheLinkAndSaysSo) {
    // A 20000-byte note cannot fit, so it is cut until the finished link lands within 10 bytes
    // under mailLinkBytesMax. The cut marker then sits just before the crash section.
    const std::string note(20'000, '!');
    const auto text = reportMailText("V", "S", note, "crash", "a@b.c", "Corvane crash report");
    const auto link = mailDraftURL("a@b.c", "Corvane crash report", text);
    ASSERT_TRUE(link);
    EXPECT_LE(link->size(), mailLinkBytesMax);
    EXPECT_GT(link->size(), mailLinkBytesMax - 10);
    EXPECT_NE(text.find(std::string(mailNoteCutMarker) + "\n\ncrash\n"), std::string::npos);
    EXPECT_EQ(text.rfind("V, S\n\n!!!", 0), 0u);
}

TEST(ReportMailTextTest, aCrashTooLongForAnyNoteIsCutToo) {
    const std::string crash(20'000, '#');
    // Even a four-letter note leaves no room for a 20000-byte crash, so the crash text is cut as
    // well and the marker still appears.
    const auto text = reportMailText("V", "S", "note", crash, "a@b.c", "s");
    EXPECT_LE(mailDraftURL("a@b.c", "s", text)->size(), mailLinkBytesMax);
    EXPECT_NE(text.find(mailNoteCutMarker), std::string::npos);
}

} // namespace
