/*
 * Makes 16 by 16 solid-colour icons: grey for the generic application and a colour hashed from a
 * name for iconFromName. File and running-application icons come from the installed workspace
 * backend.
 */
#include "platform/workspace/Icon.h"

#include "platform/Backend.h"

namespace platform::workspace {

namespace {
constexpr int iconSide = 16;

Image solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // 16 × 16 pixels at 4 bytes each make 1024 bytes, all fully opaque.
    Image image{iconSide, iconSide, {}};
    image.rgba.reserve(iconSide * iconSide * 4);
    for (int i = 0; i < iconSide * iconSide; ++i) {
        image.rgba.insert(image.rgba.end(), {r, g, b, 255});
    }
    return image;
}
} // namespace

Image genericApplicationIcon() {
    return solid(128, 128, 128);
}

Image iconFromName(std::string_view name) {
    // FNV-1a: a stable colour per name.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    // The hash's low three bytes become red, green and blue; the top byte is unused. An empty name
    // keeps the starting value and so one fixed colour.
    return solid(static_cast<std::uint8_t>(hash), static_cast<std::uint8_t>(hash >> 8),
                 static_cast<std::uint8_t>(hash >> 16));
}

Image iconForFile(std::string_view path) {
    // The result comes entirely from the workspace backend.
    return workspaceBackend().wsIconForFile(path);
}

std::optional<Image> applicationIcon(Pid pid) {
    return workspaceBackend().wsApplicationIcon(pid);
}

} // namespace platform::workspace
