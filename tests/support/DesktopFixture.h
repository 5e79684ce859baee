#pragma once

#include "platform/sim/Desktop.h"
#include "platform/sim/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {

// A test on a simulated desktop with virtual time: one 1440 x 900 display (menu bar 25 points) with two
// Spaces, installed as the process's backend and scheduler for the test's life.
class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<platform::sim::Desktop> desk;
    platform::cg::DisplayId display = 0;
};

} // namespace corvane::test
