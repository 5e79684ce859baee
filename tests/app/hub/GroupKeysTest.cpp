/*
 * Checks that GroupKeys gives keys in the order groups are first seen, frees a key when its group
 * leaves the refreshed set, and never hands a freed key out again.
 */
#include "Corvane/hub/GroupKeys.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::app;

TEST(GroupKeys, KeysFollowFirstSightAndAreNeverReused) {
    const auto first = core::Uuid::random(), second = core::Uuid::random(), third = core::Uuid::random();
    GroupKeys keys;
    keys.refresh({first});
    keys.refresh({first, second});
    EXPECT_EQ(keys.key(first), 1);
    EXPECT_EQ(keys.key(second), 2);

    keys.refresh({second, third});
    EXPECT_FALSE(keys.key(first)) << "released";
    EXPECT_EQ(keys.key(third), 3) << "never 1 again";
    EXPECT_EQ(keys.key(second), 2) << "a key stays with its group";
    EXPECT_EQ(keys.group(2), second);
    EXPECT_FALSE(keys.group(1)) << "a stale key names no group";
    // After three groups, nextKey is 4, so the counter only grows.
    EXPECT_EQ(keys.nextKey, 4);
}
