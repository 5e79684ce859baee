#pragma once

#include "platform/appkit/Image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::ui {

// One window a window picker offers.
struct WindowCandidate {
    std::uint32_t id = 0;
    std::string appName;
    std::string title;
    std::optional<platform::appkit::Image> icon;
};

} // namespace corvane::ui
