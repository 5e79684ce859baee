#pragma once

#include "core/common/Uuid.h"
#include "platform/appkit/Image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::ui {

// What the status menu shows, taken fresh each time it opens. The lists run parallel by group; `icons` and
// `active` may be shorter than `groups` (no icons, first tab active).
struct AppMenuState {
    std::vector<std::vector<std::string>> groups;
    bool canRestore = false;
    std::optional<std::string> groupApp;
    std::vector<std::string> presets;
    bool findShortcut = false;
    std::optional<std::string> update;
    std::vector<std::vector<std::optional<platform::appkit::Image>>> icons;
    std::vector<int> active;
    // Each group's id: a choice names its group by id, so a group gone since the snapshot is chosen as none.
    std::vector<core::Uuid> groupIDs;
    // Each tab's window number, by group: a choice names its tab by window, so a tab gone since the snapshot
    // is chosen as none rather than the tab that took its place. A tab without one chooses its group.
    std::vector<std::vector<std::uint32_t>> windows;
};

} // namespace corvane::ui
