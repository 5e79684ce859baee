#include "CorvaneGuardian/GuardianLog.h"

#include <gtest/gtest.h>

using namespace corvane::guardian;

TEST(GuardianLog, LineHasUtcStampOwnPidAndEscapedText) {
    const auto at = std::chrono::system_clock::from_time_t(1'781'600'112); // 2026-06-16 08:55:12 UTC
    EXPECT_EQ(logLine("본체 12 감시 시작", at, 77),
              "2026-06-16 08:55:12 +0000 [guardian 77] 본체 12 감시 시작\n");
    EXPECT_EQ(logLine("a\nb", at, 1), "2026-06-16 08:55:12 +0000 [guardian 1] a\\nb\n");
}
