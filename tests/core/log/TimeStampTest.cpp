#include "core/log/TimeStamp.h"

#include <gtest/gtest.h>

using namespace corvane::core;
using namespace std::chrono_literals;

// The three logs' forms; whole-second forms cut the fraction off rather than round it.
TEST(TimeStamp, EachLogsFormOnOneFormatter) {
    const auto at = std::chrono::system_clock::from_time_t(1'781'600'112) + 999ms; // 2026-06-16 08:55:12.999
    struct Case {
        std::string_view pattern;
        std::optional<std::string> zone;
        std::string expected;
    };
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss.SSS", std::string(utcZone), "2026-06-16 08:55:12.999"},
        {"yyyy-MM-dd HH:mm:ss.SSS", "Asia/Seoul", "2026-06-16 17:55:12.999"},
        {"yyyy-MM-dd'T'HH:mm:ss'Z'", std::string(utcZone), "2026-06-16T08:55:12Z"},
        {"yyyy-MM-dd HH:mm:ss '+0000'", std::string(utcZone), "2026-06-16 08:55:12 +0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatTime(at, c.pattern, c.zone), c.expected) << c.pattern;
    }
}
