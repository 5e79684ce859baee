/*
 * Builds the pure pieces of a synthetic dock swipe: the signed step count between two Spaces,
 * conversion to 16.16 fixed point, and the byte records of one gesture phase. Body fields are
 * written little-endian, and the asserts check their offsets against the layout constants.
 */
#include "core/decide/SpaceSwipe.h"

#include "platform/cg/DockSwipe.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace corvane::core {

namespace layout = platform::cg::dockSwipe;

namespace {

constexpr double fixedLimit = 32767;
constexpr double fixedOne = layout::fixedPointOne;

// Writes the low `width` bytes of value, lowest first; 0x0102 with width 2 gives the bytes 02 01.
void appendLittle(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void append32(std::vector<std::uint8_t>& out, std::int64_t value) {
    // Narrowing through int32 first keeps a negative value's two's-complement bits, so -1 is
    // written as FF FF FF FF.
    appendLittle(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), 4);
}

} // namespace

std::optional<int> spaceSteps(const std::vector<std::uint64_t>& spaces, std::uint64_t from,
                              std::uint64_t to) {
    const auto i = std::find(spaces.begin(), spaces.end(), from);
    const auto j = std::find(spaces.begin(), spaces.end(), to);
    if (i == spaces.end() || j == spaces.end()) {
        return std::nullopt;
    }
    // Positive when `to` lies later in the list; a repeated id resolves to its first occurrence,
    // and the same Space gives 0.
    return static_cast<int>(j - i);
}

std::int32_t fixed1616(double x) {
    // NaN and values at or above 32767 clamp to the top, and values below -32767 clamp to the
    // bottom, before scaling by fixedOne.
    const double v =
        (std::isnan(x) || x >= fixedLimit) ? fixedLimit * fixedOne : std::max(x, -fixedLimit) * fixedOne;
    const auto r = static_cast<std::int32_t>(std::trunc(v));
    // Truncation toward zero would turn a tiny non-zero value into 0, so the smallest unit of the
    // same sign is returned instead; a progress of 1e-9 still reads as moving.
    if (r == 0 && x != 0) {
        return x > 0 ? 1 : -1;
    }
    return r;
}

std::vector<std::uint8_t> dockSwipeTail(std::uint8_t phase, double progress, std::optional<double> velocity,
                                        std::uint64_t timestamp) {
    std::vector<std::uint8_t> body;
    appendLittle(body, timestamp, 8);
    appendLittle(body, 0, 8);
    append32(body, 0);
    append32(body, 0);
    append32(body, velocity ? 2 : 1);
    append32(body, 40);
    append32(body, layout::hidType);
    // The asserts tie the number of fields appended to the layout offsets, so adding or dropping a
    // field fails in debug builds.
    assert(body.size() == layout::recordPhaseOffset);
    // The phase is shifted into the top byte of this 32-bit field.
    appendLittle(body, static_cast<std::uint32_t>(phase) << 24, 4);
    append32(body, 0);
    append32(body, 6553);
    append32(body, 0);
    append32(body, 0);
    append32(body, 0);
    appendLittle(body, 1, 2);
    appendLittle(body, 3, 2);
    assert(body.size() == layout::recordProgressOffset);
    append32(body, fixed1616(progress));
    assert(body.size() == layout::recordBodySize);
    if (velocity) {
        for (std::int64_t v : {28, 9, 0, 1}) {
            append32(body, v);
        }
        append32(body, fixed1616(*velocity));
        append32(body, 0);
        append32(body, 0);
        assert(body.size() == layout::recordBodySizeWithVelocity);
    }
    // The header holds the body length in two bytes, high byte first unlike the body, then the two
    // tag bytes.
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(body.size() >> 8),
                                  static_cast<std::uint8_t>(body.size() & 0xFF), layout::recordTag[0],
                                  layout::recordTag[1]};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace corvane::core
