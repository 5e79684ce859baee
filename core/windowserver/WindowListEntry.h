#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>

namespace corvane::core {

// One entry of the window server's list of on-screen windows.
struct Win {
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    int layer = 0;
    double alpha = 1.0;
    Rect rect;

    // A NaN alpha is never equal, as doubles compare.
    friend bool operator==(const Win& a, const Win& b) {
        return a.id == b.id && a.pid == b.pid && a.layer == b.layer && a.alpha == b.alpha &&
               a.rect.standardized() == b.rect.standardized();
    }
};

} // namespace corvane::core
