/*
 * Checks the guardian's log helpers. logLine formats one line as a UTC stamp with +0000, the given
 * pid in brackets, and the text with each newline written as backslash-n. trimLogAtStart deletes a
 * log longer than logLimitBytes, keeps one of exactly that size, and does nothing when no log
 * exists.
 */
#include "CorvaneGuardian/GuardianLog.h"

#include <gtest/gtest.h>

using namespace corvane::guardian;

TEST(GuardianLog, LineHasUtcStampOwnPidAndEscapedText) {
    const auto at = std::chrono::system_clock::from_time_t(1'781'600'112); // 2026-06-16 08:55:12 UTC
    EXPECT_EQ(logLine("본체 12 감시 시작", at, 77),
              "2026-06-16 08:55:12 +0000 [guardian 77] 본체 12 감시 시작\n");
    EXPECT_EQ(logLine("a\nb", at, 1), "2026-06-16 08:55:12 +0000 [guardian 1] a\\nb\n");
}

#include "support/TempHome.h"

#include <filesystem>

TEST(GuardianLog, LogOverTheLimitIsDeletedAtStart) {
    corvane::test::TempHome home;
    std::filesystem::create_directories(logURL().parent_path());
    for (const auto& [size, kept] : {std::pair{logLimitBytes, true}, std::pair{logLimitBytes + 1, false}}) {
        corvane::test::writeFile(logURL(), std::string(size, 'x'));
        trimLogAtStart();
        EXPECT_EQ(std::filesystem::exists(logURL()), kept) << size;
    }
    std::filesystem::remove(logURL());
    trimLogAtStart(); // no log yet: nothing to do, nothing thrown
    EXPECT_FALSE(std::filesystem::exists(logURL()));
}
