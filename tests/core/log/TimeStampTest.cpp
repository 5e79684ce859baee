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

// The whole second is kept between calls: every moment, zone and pattern change must still come out as
// ICU writes the full pattern, across a change of offset, before 1970 and within one kept second.
TEST(TimeStamp, MillisecondsAddedToAKeptSecondReadAsTheFullPattern) {
    using std::chrono::system_clock;
    const auto at = [](std::int64_t millis) {
        return system_clock::time_point(std::chrono::milliseconds(millis));
    };
    const std::int64_t summerStarts = 1'772'953'200'000; // 2026-03-08 07:00:00 UTC: New York's clocks go on
    const std::optional<std::string> zones[] = {std::string(utcZone), "America/New_York", "Asia/Kolkata",
                                                "Europe/Amsterdam", std::nullopt};
    const std::int64_t moments[] = {
        1'781'600'112'999,   1'781'600'112'000, 1'781'600'112'001, // one second, read again and again
        summerStarts - 1,    summerStarts,      summerStarts + 999, 0, -1, -1'001,
        -86'400'000 * 400LL, -2'208'988'800'123}; // 1899, when Amsterdam was 19 minutes 32 seconds ahead
    for (const auto& zone : zones) {
        for (const auto millis : moments) {
            EXPECT_EQ(formatTimeWithMillis(at(millis), "yyyy-MM-dd HH:mm:ss", zone),
                      formatTime(at(millis), "yyyy-MM-dd HH:mm:ss.SSS", zone))
                << millis << " " << zone.value_or("system");
        }
    }
    // The kept second belongs to one pattern and one zone.
    const auto moment = at(1'781'600'112'500);
    EXPECT_EQ(formatTimeWithMillis(moment, "yyyy-MM-dd HH:mm:ss", std::string(utcZone)),
              "2026-06-16 08:55:12.500");
    EXPECT_EQ(formatTimeWithMillis(moment, "yyyy-MM-dd HH:mm:ss", "Asia/Seoul"), "2026-06-16 17:55:12.500");
    EXPECT_EQ(formatTimeWithMillis(moment, "HH:mm:ss", "Asia/Seoul"), "17:55:12.500");
}
