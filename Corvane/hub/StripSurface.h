#pragma once

#include "CorvaneUI/strip/WindowCandidate.h"
#include "core/model/DragPhase.h"
#include "core/model/SplitOption.h"
#include "core/model/TabColor.h"
#include "core/store/Settings.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::app {

class TabBar;

// Every command a group's strip reports, bound by the hub to that group. Tab indices are absolute (pinned
// tabs first); points are window-server coordinates.
struct StripCommands {
    std::function<void(int)> onSelect;
    std::function<void(int)> onClose;
    std::function<void(int, int)> onReorder;
    std::function<void(int, corvane::Point)> onDetach;
    std::function<void()> onUngroup;
    std::function<void()> onUpdate;
    std::function<void()> onMinimizeGroup;
    std::function<void(std::uint32_t)> onMoveToDisplay;
    std::function<void(int, std::optional<std::string>)> onRename;
    std::function<void(int, std::optional<core::TabColor>)> onColor;
    std::function<void(int, bool)> onPin;
    std::function<void(core::SplitOption)> onSplitOption;
    std::function<void(std::optional<int>)> onSplit;
    std::function<void(std::vector<std::uint32_t>)> onAdd;
    std::function<void(core::DragPhase, corvane::Point)> onMoveGroup;
    std::function<void(std::string)> onSavePreset;
    std::function<void()> onFindTabs;
    // The windows the plus button offers.
    std::function<std::vector<ui::WindowCandidate>()> candidates;
};

// How the hub reaches what lives in the window layer: the strips of the engine's bars and the drop preview.
// A part that is not set does nothing.
struct StripSurface {
    // Installs the commands on the bar's strip.
    std::function<void(TabBar&, StripCommands)> wire;
    // The close button's action and the strip's appearance from the settings.
    std::function<void(TabBar&, const core::Settings&)> applySettings;
    std::function<void(TabBar&, bool)> setUpdateAvailable;
    // The drop preview over `rect` (window-server coordinates), labelled for a group or a window.
    std::function<void(const corvane::Rect&, bool group)> showPreview;
    std::function<void()> hidePreview;
};

} // namespace corvane::app
