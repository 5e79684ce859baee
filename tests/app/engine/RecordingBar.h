#pragma once

#include "Corvane/engine/TabBar.h"

#include <cstdint>
#include <vector>

namespace corvane::test {

// A tab bar that records what the engine asks of it. Its two panels are real windows of the simulated
// desktop, so their place in the window order can be checked like any other window's.
class RecordingBar : public app::TabBar {
public:
    struct Update {
        std::vector<std::uint32_t> windows;
        int active = 0;
        std::vector<std::uint32_t> paired;
        bool rows = false;
        bool displayNow = false;
    };
    struct Place {
        double x = 0;
        double y = 0;
        double width = 0;
    };

    RecordingBar();
    ~RecordingBar() override;

    void update(const std::vector<core::Tab>& tabs, int active, const std::vector<std::uint32_t>& paired,
                bool rows, bool displayNow) override;
    void place(double x, double y, double width) override;
    std::uint32_t panelNumber() const override { return panel; }
    Rect panelFrame() const override;
    bool panelVisible() const override;
    void orderFront() override;
    void orderBehind(std::uint32_t window) override;
    void orderOut() override;

    bool skirtVisible() const;

    std::uint32_t panel = 0;
    std::uint32_t skirt = 0;
    std::vector<Update> updates;
    std::vector<Place> places;
    std::vector<std::uint32_t> behind;
    int fronts = 0;
    int outs = 0;
};

} // namespace corvane::test
