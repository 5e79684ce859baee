#pragma once

#include "platform/appkit/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::ui {

// One row of the tab finder.
struct TabFinderEntry {
    // The tab's application's icon; absent: the generic application icon.
    std::optional<platform::appkit::Image> icon;
    // The first line; empty: shown as untitled.
    std::string title;
    std::string detail;
    // The texts a search matches; an entry without any is found only by an empty search.
    std::vector<std::string> search;
};

} // namespace corvane::ui
