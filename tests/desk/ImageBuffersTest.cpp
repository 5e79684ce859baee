// The desk's buffers of own windows' images: every change gives the image it should, whoever still holds
// the images before it, and a buffer nobody holds any more is drawn into again.
#include "desk/ImageBuffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace corvane::test {
namespace {

using platform::cg::WindowImage;
using platform::desk::ImageArea;
using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;

constexpr std::uint32_t width = 8;
constexpr std::uint32_t height = 5;
constexpr platform::cg::WindowNumber window = 7;

// Rows of `area` filled with one byte value.
std::vector<std::uint8_t> piece(const ImageArea& area, std::uint8_t value) {
    return std::vector<std::uint8_t>(area.byteCount(), value);
}

class ImageBuffersTest : public ::testing::Test {
protected:
    // The window's image: a change goes into the buffers, and into the expected pixels by hand.
    void change(const ImageArea& area, std::uint8_t value) {
        const WindowImage now{width, height, 1.0, shown};
        const auto bytes = piece(area, value);
        shown = buffers.changed(window, now, area, bytes);
        platform::desk::pasteArea(expected, width, area, bytes);
    }
    void replaceWhole(std::uint8_t value) {
        expected.assign(std::size_t(width) * height * 4, value);
        shown = buffers.whole(window, expected);
    }

    desk::ImageBuffers buffers;
    Pixels shown;
    std::vector<std::uint8_t> expected;
};

TEST_F(ImageBuffersTest, EveryChangeGivesTheImageItShould) {
    replaceWhole(0x10);
    // Images readers hold, with what they showed when taken.
    std::vector<std::pair<Pixels, std::vector<std::uint8_t>>> held;
    const auto hold = [&] { held.emplace_back(shown, *shown); };
    struct Step {
        const char* what;
        ImageArea area;
        std::uint8_t value;
        std::function<void()> then;
    };
    const Step steps[] = {
        {"a first change", {1, 1, 2, 2}, 0x20, [] {}},
        {"a second one elsewhere", {5, 0, 3, 1}, 0x30, [] {}},
        // The buffer of the image before is drawn into again from here on.
        {"a third over both", {0, 0, 8, 2}, 0x40, [] {}},
        {"a fourth", {2, 3, 1, 2}, 0x50, [] {}},
        {"while a reader holds the image", {3, 2, 4, 1}, 0x60, hold},
        {"and the one after", {0, 4, 8, 1}, 0x70, hold},
        {"after the readers let go", {6, 1, 2, 4}, 0x80, [&] { held.clear(); }},
        {"again", {1, 2, 1, 1}, 0x90, [] {}},
        {"and again", {4, 4, 2, 1}, 0xA0, [] {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        change(step.area, step.value);
        step.then();
        EXPECT_EQ(*shown, expected);
        for (const auto& [image, content] : held) {
            EXPECT_EQ(*image, content) << "a held image is never drawn into";
        }
    }
}

TEST_F(ImageBuffersTest, TheBufferOfTheImageBeforeIsUsedAgain) {
    replaceWhole(0x10);
    change({0, 0, 1, 1}, 0x20);
    const auto* first = shown->data();
    change({1, 1, 1, 1}, 0x30);
    change({2, 2, 1, 1}, 0x40);
    EXPECT_EQ(shown->data(), first) << "two buffers take turns";
    EXPECT_EQ(*shown, expected);
}

TEST_F(ImageBuffersTest, AWholeImageAndAForgottenWindowStartAfresh) {
    replaceWhole(0x10);
    change({0, 0, 2, 2}, 0x20);
    change({6, 3, 2, 2}, 0x30);
    replaceWhole(0x40);
    change({3, 3, 1, 1}, 0x50);
    EXPECT_EQ(*shown, expected);
    change({0, 0, 1, 1}, 0x60);
    EXPECT_EQ(*shown, expected);

    buffers.keepOnly({});
    change({7, 4, 1, 1}, 0x70);
    EXPECT_EQ(*shown, expected);
    change({5, 0, 2, 2}, 0x80);
    change({0, 2, 8, 1}, 0x90);
    EXPECT_EQ(*shown, expected);
}

// An image of the window that the buffers did not make (set by someone else) is changed as it is.
TEST_F(ImageBuffersTest, AnImageMadeElsewhereIsChangedAsItIs) {
    replaceWhole(0x10);
    change({0, 0, 2, 2}, 0x20);
    change({1, 1, 2, 2}, 0x30);
    expected.assign(std::size_t(width) * height * 4, 0x55);
    shown = std::make_shared<const std::vector<std::uint8_t>>(expected);
    change({2, 2, 3, 1}, 0x60);
    EXPECT_EQ(*shown, expected);
    change({0, 4, 2, 1}, 0x70);
    EXPECT_EQ(*shown, expected);
}

} // namespace
} // namespace corvane::test
