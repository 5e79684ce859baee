/*
 * Sets up a virtual-time simulated desktop with one two-Space display, and on teardown drains its
 * pending work, installs an empty backend and drops it.
 */
#include "support/DesktopFixture.h"

#include "platform/Backend.h"
#include "platform/dispatch/Scheduler.h"

namespace corvane::test {

void DesktopFixture::SetUp() {
    desk = platform::sim::Desktop::virtualTime();
    display = desk->addDisplay({.frame = {0, 0, 1440, 900}, .spaces = 2});
}

void DesktopFixture::TearDown() {
    desk->runUntilIdle();
    platform::install({});
    desk.reset();
}

} // namespace corvane::test
