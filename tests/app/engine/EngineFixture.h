#pragma once

#include "Corvane/engine/Engine.h"
#include "app/engine/RecordingBar.h"
#include "core/store/SavedState.h"
#include "platform/sim/Desktop.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::test {

// The engine on a simulated desktop in virtual time: one 1440 x 900 display with two Spaces, the messaging
// timeout limited as at start, Notes with two
// windows and Mail with one, a fresh home folder, and bars that record what the engine asks of them.
class EngineTest : public ::testing::Test {
public:
    static constexpr platform::Pid notes = 501;
    static constexpr platform::Pid mail = 502;

    void SetUp() override;
    void TearDown() override;

    // Groups the windows (nothing else given) and runs what the forming scheduled now.
    core::Uuid group(const std::vector<std::uint32_t>& windows, int active = 0);
    const core::TabGroup& only() const { return engine->groups.at(0); }
    std::shared_ptr<RecordingBar> barOf(const core::Uuid& id) const;
    // The state file as the watchdog reads it.
    std::optional<core::SavedState> stateFile() const;
    // Engine log lines (without their time) that contain the fragment.
    int logged(std::string_view fragment) const;
    // The frame the window server shows.
    Rect frame(std::uint32_t window) const { return desk->window(window).frame; }
    // The first of the windows in the window order, front to back.
    std::uint32_t frontmostOf(const std::vector<std::uint32_t>& windows) const;

    TempHome home;
    std::shared_ptr<platform::sim::Desktop> desk;
    platform::cg::DisplayId screen = 0;
    std::shared_ptr<app::Engine> engine;
    std::uint32_t n1 = 0, n2 = 0, m1 = 0;
    std::vector<std::weak_ptr<RecordingBar>> bars;
    std::vector<core::TabGroup> gone;
    std::vector<std::string> systemLog;
    int saves = 0;
    int changes = 0;
};

} // namespace corvane::test
