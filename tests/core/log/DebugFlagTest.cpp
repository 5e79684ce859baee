#include "core/log/DebugFlag.h"

#include <gtest/gtest.h>

using namespace corvane::core;

// The flag is process-wide and set once, so one test walks its whole life.
TEST(DebugFlag, ReadsOffAndTakesOnlyTheFirstSetting) {
    EXPECT_FALSE(debugFlag());
    EXPECT_TRUE(setDebugFlag(false));
    EXPECT_FALSE(debugFlag());
    EXPECT_FALSE(setDebugFlag(true));
    EXPECT_FALSE(debugFlag());
}
