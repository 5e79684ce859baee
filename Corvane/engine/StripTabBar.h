#pragma once

#include "Corvane/engine/AppInfoCache.h"
#include "Corvane/engine/TabBar.h"
#include "CorvaneUI/strip/CornerFill.h"
#include "CorvaneUI/strip/TabStripView.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/Window.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The engine's tab bar made of the strip views: the strip panel (30 points, its content the group's
// TabStripView) above the group's frame and the skirt (28 points, a CornerFill) under it.
namespace corvane::app {

// What every bar of the process shares: the skirt of each strip panel, so that panels can be moved by
// window number from any thread, and the icons and names of applications.
class StripTables {
public:
    void addSkirt(std::uint32_t bar, std::uint32_t skirt);
    void removeSkirt(std::uint32_t bar);
    std::optional<std::uint32_t> skirtOf(std::uint32_t bar) const;

    const std::shared_ptr<AppInfoCache> apps = std::make_shared<AppInfoCache>();

private:
    mutable std::mutex skirtsLock_;
    std::map<std::uint32_t, std::uint32_t> barSkirts_;
};

class StripTabBar : public TabBar {
public:
    static constexpr double skirtHeight = 28;

    explicit StripTabBar(std::shared_ptr<StripTables> tables);
    ~StripTabBar() override;

    void update(const std::vector<core::Tab>& tabs, int active, const std::vector<std::uint32_t>& paired,
                bool rows, bool displayNow) override;
    void place(double x, double y, double width) override;
    // As place while a window is dragged: only window-server moves while the width stays.
    void move(double x, double y, double width) override;
    std::uint32_t panelNumber() const override;
    Rect panelFrame() const override;
    bool panelVisible() const override;
    void orderFront() override;
    void orderBehind(std::uint32_t window) override;
    void orderOut() override;

    ui::TabStripView& strip() const { return *strip_; }
    platform::appkit::Panel& panel() const { return *panel_; }
    platform::appkit::Panel& skirt() const { return *skirt_; }
    // The panels were moved behind the framework's back; its frames are stale until the next placement.
    bool movedBehind() const { return movedBehind_; }

private:
    std::shared_ptr<StripTables> tables_;
    std::unique_ptr<ui::TabStripView> strip_;
    std::unique_ptr<ui::CornerFill> fill_;
    std::unique_ptr<platform::appkit::Panel> panel_;
    std::unique_ptr<platform::appkit::Panel> skirt_;
    std::uint32_t barID_ = 0;
    bool movedBehind_ = false;
};

// Moves the strip panel known only by its window number, and its skirt, for a group frame whose top-left
// corner is (x, y). Safe on any thread.
void moveBarWindow(const StripTables& tables, std::uint32_t window, double x, double y);

// The engine's factory of strip bars, all sharing one set of tables.
TabBarFactory stripTabBarFactory();

} // namespace corvane::app
