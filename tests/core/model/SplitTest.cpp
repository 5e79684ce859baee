/*
 * Checks how a Split is written to and read from JSON, and when SplitOption values built by their
 * named constructors compare equal.
 */
#include "core/model/Split.h"
#include "core/model/SplitOption.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;
using json::Json;

namespace {

TEST(SplitJson, FormRoundTripAndFailures) {
    const Split plain(std::nullopt, 7, {1000, 700});
    // Unset left, ratio and rows are left out, and the size is written as floating-point numbers.
    EXPECT_EQ(encode(plain).dump(), R"({"right":7,"size":[1000.0,700.0]})");
    const Split full(3, 7, {1000, 700}, 0.25, true);
    // Keys come out as right, size, ratio, left, rows, whatever order the constructor takes them
    // in.
    EXPECT_EQ(encode(full).dump(), R"({"right":7,"size":[1000.0,700.0],"ratio":0.25,"left":3,"rows":true})");
    EXPECT_EQ(json::decodeAs<Split>(encode(full)), full);
    // Explicit nulls decode like absent keys, and integer sizes decode to the same doubles.
    EXPECT_EQ(json::decodeAs<Split>(json::parse(R"({"right":7,"size":[1000,700],"ratio":null,"left":null})")),
              plain);
    for (const char* bad :
         {R"({"size":[1,2]})", R"({"right":7})", R"({"right":-7,"size":[1,2]})",
          R"({"right":7,"size":[1,2],"rows":1})", R"({"right":7,"size":[1,2],"ratio":"a"})"}) {
        // Rejected: a missing right, a missing size, a negative right, rows given as a number and
        // ratio given as a string.
        EXPECT_THROW(json::decodeAs<Split>(json::parse(bad)), json::DecodeError) << bad;
    }
}

TEST(SplitOption, Equality) {
    EXPECT_EQ(SplitOption::rows(true), SplitOption::rows(true));
    EXPECT_NE(SplitOption::rows(true), SplitOption::rows(false));
    EXPECT_NE(SplitOption::rows(false), SplitOption::swap());
    // The swap option equals a swap-kind option whose flag is true.
    EXPECT_EQ(SplitOption::swap(), (SplitOption{SplitOption::Kind::swap, true}));
    EXPECT_NE(SplitOption::swap(), SplitOption::center());
}

} // namespace
