#pragma once

#include "platform/appkit/Menu.h"

#include <string>
#include <vector>

namespace corvane::test {

// What a menu shows: each item's title, "[x]" when ticked, "(off)" when disabled, ">" with a submenu, "-" for
// separators.
inline std::vector<std::string> shown(const platform::appkit::Menu& menu) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const auto& item = menu.items[i];
        if (item.separator) {
            lines.push_back("-");
            continue;
        }
        std::string line = item.title;
        if (item.state == platform::appkit::ControlState::on) {
            line += " [x]";
        }
        if (!menu.isSelectable(i) && !item.submenu) {
            line += " (off)";
        }
        if (item.submenu) {
            line += " >";
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace corvane::test
