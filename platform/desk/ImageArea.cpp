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

// Equal runs are skipped a block at a time, which the library's comparison does far faster than pixel by
// pixel.
constexpr std::uint32_t blockPixels = 16;

// The first pixel in [from, to) at which the rows differ; `to` when none does.
std::uint32_t firstDifference(const Pixel* a, const Pixel* b, std::uint32_t from, std::uint32_t to) {
    std::uint32_t x = from;
    while (to - x >= blockPixels && std::memcmp(a + x, b + x, blockPixels * sizeof(Pixel)) == 0) {
        x += blockPixels;
    }
    while (x < to && a[x] == b[x]) {
        ++x;
    }
    return x;
}

// The last pixel in [from, to) at which the rows differ; nullopt when none does.
std::optional<std::uint32_t> lastDifference(const Pixel* a, const Pixel* b, std::uint32_t from,
                                            std::uint32_t to) {
    std::uint32_t x = to;
    while (x - from >= blockPixels &&
           std::memcmp(a + x - blockPixels, b + x - blockPixels, blockPixels * sizeof(Pixel)) == 0) {
        x -= blockPixels;
    }
    while (x > from && a[x - 1] == b[x - 1]) {
        --x;
    }
    return x > from ? std::optional(x - 1) : std::nullopt;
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
        // Most rows of a change that touches one spot widen nothing: each side is checked in one comparison
        // before it is searched.
        if (left > 0 && std::memcmp(a, b, std::size_t(left) * sizeof(Pixel)) != 0) {
            left = firstDifference(a, b, 0, left);
        }
        const std::uint32_t from = right + 1;
        if (from < width && std::memcmp(a + from, b + from, std::size_t(width - from) * sizeof(Pixel)) != 0) {
            right = *lastDifference(a, b, from, width);
        }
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
