#pragma once

#include "platform/cg/WindowContents.h"
#include "platform/desk/Wire.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Rectangles of an own window's image: what changed between two images of one size, and the pixels of such
// a rectangle taken out of one image and put into another. A client sends only the rectangle that changed,
// and the desk puts it into the image it holds.
namespace platform::desk {

// A rectangle of pixels, in pixels from the image's top-left corner.
struct ImageArea {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const ImageArea&, const ImageArea&) = default;
    std::size_t byteCount() const { return std::size_t(width) * height * 4; }
};

// The whole of an image of that size.
inline ImageArea wholeImage(std::uint32_t width, std::uint32_t height) {
    return {0, 0, width, height};
}
// Whether the area is not empty and lies within an image of that size.
bool fitsIn(const ImageArea& area, std::uint32_t width, std::uint32_t height);

// The smallest area holding every pixel in which two valid images of the same size differ; nullopt when
// they are equal.
std::optional<ImageArea> changedArea(const cg::WindowImage& before, const cg::WindowImage& after);
// The pixels of an area of a valid image (which it must fit), row after row without padding.
std::vector<std::uint8_t> copyArea(const cg::WindowImage& image, const ImageArea& area);
// Puts an area's pixels (rows of area.width * 4 bytes) into an image of `width` pixels per row, which the
// area must fit.
void pasteArea(std::vector<std::uint8_t>& image, std::uint32_t width, const ImageArea& area,
               std::span<const std::uint8_t> pixels);

Json toJson(const ImageArea& area);
// WireError for a member that is missing or not a 32-bit unsigned integer.
ImageArea imageAreaFromJson(const Json& j);

} // namespace platform::desk
