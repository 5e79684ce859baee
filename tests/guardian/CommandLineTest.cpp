/*
 * Checks that the guardian's command line parser yields a process identifier only for exactly one
 * argument that is a positive decimal number within the signed 32-bit range, allowing leading
 * zeros and a single leading plus, and yields nothing otherwise.
 */
#include "CorvaneGuardian/CommandLine.h"

#include <gtest/gtest.h>

using corvane::guardian::parseCommandLine;

TEST(GuardianCommandLine, AcceptsOnePositiveDecimalIdentifier) {
    struct Case {
        std::vector<std::string_view> args;
        std::optional<std::int32_t> pid;
    };
    // 2147483647 is the largest accepted; 2147483648 and the 20-digit value are past that range,
    // and spaces, hex, a doubled sign or full-width digits also give no identifier.
    const Case cases[] = {
        {{"CorvaneGuardian", "4242"}, 4242},
        {{"CorvaneGuardian", "+17"}, 17},
        {{"CorvaneGuardian", "0004242"}, 4242},
        {{"CorvaneGuardian", "2147483647"}, 2147483647},
        {{"CorvaneGuardian"}, std::nullopt},
        {{"CorvaneGuardian", "1", "2"}, std::nullopt},
        {{"CorvaneGuardian", ""}, std::nullopt},
        {{"CorvaneGuardian", "+"}, std::nullopt},
        {{"CorvaneGuardian", "-"}, std::nullopt},
        {{"CorvaneGuardian", "0"}, std::nullopt},  // would address our own process group
        {{"CorvaneGuardian", "-5"}, std::nullopt}, // would address a process group
        {{"CorvaneGuardian", "-0"}, std::nullopt},
        {{"CorvaneGuardian", "2147483648"}, std::nullopt},
        {{"CorvaneGuardian", "99999999999999999999"}, std::nullopt},
        {{"CorvaneGuardian", " 12"}, std::nullopt},
        {{"CorvaneGuardian", "12 "}, std::nullopt},
        {{"CorvaneGuardian", "0x1F"}, std::nullopt},
        {{"CorvaneGuardian", "++1"}, std::nullopt},
        {{"CorvaneGuardian", "１２"}, std::nullopt}, // full-width digits are not decimal digits here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseCommandLine(c.args), c.pid) << (c.args.size() > 1 ? c.args[1] : "<none>");
    }
}
