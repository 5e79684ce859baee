#pragma once

#include "core/common/Json.h"
#include "core/model/Rest.h"
#include "core/model/TabMark.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::core {

// One window in a group.
struct Tab {
    std::int32_t pid = 0;
    // The window server's window number; identifies the tab inside its group.
    std::uint32_t windowID = 0;
    std::string bundleID;
    std::string title;
    // The frame from before grouping; it moves with the group and is where the window goes back.
    Rect original;
    // The size the window takes when it is shown.
    Size size;
    // The smallest size the window was seen to accept; absent while nothing is known.
    std::optional<Size> minSize;
    // Absent means the tab is awake.
    std::optional<Rest> rest;
    std::optional<TabMark> mark;

    Tab() = default;
    // The tab's own size starts as the size of its frame from before grouping.
    Tab(std::int32_t pid, std::uint32_t windowID, std::string bundleID, std::string title, Rect original);

    bool isAwake() const { return !rest.has_value(); }
    bool isPinned() const;
    // The user's name for the tab when it has one, else the window title.
    std::string shownTitle() const;

    friend bool operator==(const Tab&, const Tab&) = default;
};

// "pid", "windowID", "bundleID", "title", "original", "size", then "minSize", "rest", "mark" when present.
json::Json encode(const Tab& tab);
void decode(const json::Json& j, Tab& out);

} // namespace corvane::core
