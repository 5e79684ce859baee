#pragma once

#include "core/model/TabColor.h"
#include "platform/appkit/Image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::ui {

// What the strip shows for one tab.
struct TabItem {
    // The tab's window number; identifies the tab and its cell.
    std::uint32_t id = 0;
    // The user's name for the tab when it has one, else the window title.
    std::string title;
    std::optional<platform::appkit::Image> icon;
    // The window rests (minimised, hidden or in full screen).
    bool dimmed = false;
    bool fullScreen = false;
    std::string appName;
    std::optional<core::TabColor> color;
    bool pinned = false;
    // One of the two tabs of a live split view.
    bool paired = false;

    // Icons compare as the same image, not pixel by pixel.
    friend bool operator==(const TabItem& a, const TabItem& b);
};

// A tab's title as shown: the untitled text when it has none.
std::string shownTitle(const std::string& title);

} // namespace corvane::ui
