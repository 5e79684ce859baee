// The rectangle of an own window's image that changed, and putting such a rectangle into another image.
#include "platform/desk/ImageArea.h"

#include <gtest/gtest.h>

#include <cstring>

namespace corvane::test {
namespace {

using platform::cg::WindowImage;
using platform::desk::ImageArea;

// Every image here is 6 pixels wide and 4 high, so an area fits only within columns 0 to 5 and
// rows 0 to 3.
constexpr std::uint32_t width = 6;
constexpr std::uint32_t height = 4;

// Pixels are 4 bytes each, row after row, all bytes 0x10 except the listed (x, y) pixels, which
// get every bit set; pixel (5, 3) starts at byte (3 * 6 + 5) * 4 = 92.
WindowImage imageWith(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& marked) {
    std::vector<std::uint8_t> bytes(width * height * 4, 0x10);
    for (const auto& [x, y] : marked) {
        const std::uint32_t pixel = 0xFFFFFFFFu;
        std::memcpy(bytes.data() + (y * width + x) * 4, &pixel, 4);
    }
    return {width, height, 1.0, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))};
}

TEST(ImageArea, TheChangedAreaIsTheSmallestRectangleHoldingEveryChangedPixel) {
    struct Case {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> marked;
        std::optional<ImageArea> area;
    };
    // Marks at (1, 0) and (4, 3) span columns 1 to 4 and rows 0 to 3, giving x 1, y 0, width 4,
    // height 4; no marks give no area at all.
    const std::vector<Case> cases{
        {{}, std::nullopt},
        {{{0, 0}}, ImageArea{0, 0, 1, 1}},
        {{{5, 3}}, ImageArea{5, 3, 1, 1}},
        {{{1, 0}, {4, 3}}, ImageArea{1, 0, 4, 4}},
        // Changed rows around an unchanged one; the widest row sets the columns.
        {{{2, 0}, {0, 2}, {3, 2}}, ImageArea{0, 0, 4, 3}},
        {{{5, 1}, {0, 1}}, ImageArea{0, 1, 6, 1}},
    };
    const WindowImage before = imageWith({});
    for (const auto& c : cases) {
        EXPECT_EQ(platform::desk::changedArea(before, imageWith(c.marked)), c.area) << c.marked.size();
    }
}

TEST(ImageArea, ACopiedAreaPastedIntoTheOldImageGivesTheNewOne) {
    const WindowImage before = imageWith({{1, 1}});
    const WindowImage after = imageWith({{2, 1}, {4, 2}});
    // Before and after differ at (1, 1), (2, 1) and (4, 2), so the area is x 1, y 1, width 4,
    // height 2, and pasting that rectangle of after over before must give after byte for byte.
    const auto area = platform::desk::changedArea(before, after);
    ASSERT_TRUE(area);
    std::vector<std::uint8_t> pixels = *before.pixels;
    platform::desk::pasteArea(pixels, width, *area, platform::desk::copyArea(after, *area));
    EXPECT_EQ(pixels, *after.pixels);
}

TEST(ImageArea, OnlyAreasWithinTheImageFit) {
    EXPECT_TRUE(platform::desk::fitsIn({0, 0, 6, 4}, width, height));
    EXPECT_TRUE(platform::desk::fitsIn({5, 3, 1, 1}, width, height));
    // Refused in turn: a zero width, an area wider than the image, one starting at column 6, one
    // reaching column 7, and a y near the top of the 32-bit range whose rows lie far below row 3.
    for (const ImageArea& area : {ImageArea{0, 0, 0, 1}, ImageArea{0, 0, 7, 1}, ImageArea{6, 0, 1, 1},
                                  ImageArea{1, 1, 6, 1}, ImageArea{0, 0xFFFFFFFFu, 1, 2}}) {
        EXPECT_FALSE(platform::desk::fitsIn(area, width, height)) << area.x << "," << area.y;
    }
}

} // namespace
} // namespace corvane::test
