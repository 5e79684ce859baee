#include "platform/desk/ImageArea.h"

#include <algorithm>
#include <cstring>

namespace platform::desk {

namespace {

using Pixel = std::uint32_t;

const Pixel* rowOf(const cg::WindowImage& image, std::uint32_t y) {
    return reinterpret_cast<const Pixel*>(image.pixels->data()) + std::size_t(y) * image.width;
}

bool rowsEqual(const cg::WindowImage& a, const cg::WindowImage& b, std::uint32_t y) {
    return std::memcmp(rowOf(a, y), rowOf(b, y), std::size_t(a.width) * sizeof(Pixel)) == 0;
}

} // namespace

bool fitsIn(const ImageArea& area, std::uint32_t width, std::uint32_t height) {
    return area.width > 0 && area.height > 0 && area.x < width && area.y < height &&
           area.width <= width - area.x && area.height <= height - area.y;
}

std::optional<ImageArea> changedArea(const cg::WindowImage& before, const cg::WindowImage& after) {
    const std::uint32_t width = after.width;
    const std::uint32_t height = after.height;
    std::uint32_t top = 0;
    while (top < height && rowsEqual(before, after, top)) {
        ++top;
    }
    if (top == height) {
        return std::nullopt;
    }
    std::uint32_t bottom = height - 1;
    while (bottom > top && rowsEqual(before, after, bottom)) {
        --bottom;
    }
    // The columns: from each side, as far in as every changed row agrees.
    std::uint32_t left = width;
    std::uint32_t right = 0;
    for (std::uint32_t y = top; y <= bottom; ++y) {
        const Pixel* a = rowOf(before, y);
        const Pixel* b = rowOf(after, y);
        std::uint32_t l = 0;
        while (l < left && a[l] == b[l]) {
            ++l;
        }
        left = std::min(left, l);
        if (l == width) {
            continue; // an unchanged row between changed ones
        }
        std::uint32_t r = width - 1;
        while (r > right && a[r] == b[r]) {
            --r;
        }
        right = std::max(right, r);
    }
    return ImageArea{left, top, right - left + 1, bottom - top + 1};
}

std::vector<std::uint8_t> copyArea(const cg::WindowImage& image, const ImageArea& area) {
    std::vector<std::uint8_t> out(area.byteCount());
    const std::size_t rowBytes = std::size_t(area.width) * sizeof(Pixel);
    for (std::uint32_t y = 0; y < area.height; ++y) {
        std::memcpy(out.data() + y * rowBytes, rowOf(image, area.y + y) + area.x, rowBytes);
    }
    return out;
}

void pasteArea(std::vector<std::uint8_t>& image, std::uint32_t width, const ImageArea& area,
               std::span<const std::uint8_t> pixels) {
    const std::size_t rowBytes = std::size_t(area.width) * sizeof(Pixel);
    const std::size_t imageRowBytes = std::size_t(width) * sizeof(Pixel);
    for (std::uint32_t y = 0; y < area.height; ++y) {
        std::memcpy(image.data() + (area.y + y) * imageRowBytes + std::size_t(area.x) * sizeof(Pixel),
                    pixels.data() + y * rowBytes, rowBytes);
    }
}

Json toJson(const ImageArea& area) {
    return Json{{"x", area.x}, {"y", area.y}, {"width", area.width}, {"height", area.height}};
}

ImageArea imageAreaFromJson(const Json& j) {
    return {integerAt<std::uint32_t>(j, "x"), integerAt<std::uint32_t>(j, "y"),
            integerAt<std::uint32_t>(j, "width"), integerAt<std::uint32_t>(j, "height")};
}

} // namespace platform::desk
