#pragma once

#include "platform/ax/Element.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Icons as images: pixels the interface draws as they are.
namespace platform::workspace {

struct Image {
    int width = 0;
    int height = 0;
    // width * height pixels, 4 bytes each: red, green, blue, alpha.
    std::vector<std::uint8_t> rgba;
    friend bool operator==(const Image&, const Image&) = default;
};

// The icon of the item at `path` (an application's icon for an application).
Image iconForFile(std::string_view path);
// The icon of the generic application type, for an application that cannot be found.
Image genericApplicationIcon();
// The icon of a running application; none when it has none or no longer runs.
std::optional<Image> applicationIcon(Pid pid);

// A small picture drawn from `name` (a bundle identifier, a path): the same name gives the same picture.
// The simulated desktop's applications have no icon files; this stands in for them.
Image iconFromName(std::string_view name);

} // namespace platform::workspace
