#pragma once

#include "platform/cg/WindowContents.h"
#include "platform/desk/ImageArea.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace corvane::desk {

// The pixel buffers of own windows' images on the desk. A change to an image goes into the buffer of the
// image shown before it, once nobody holds that buffer any more, brought up to date with the change between
// the two; only when there is no such buffer is the whole image copied. A buffer comes back here when its
// last holder lets go of it, on whatever thread that is. The changes of one window are made one at a time.
class ImageBuffers {
public:
    ImageBuffers();

    // The pixels of `current`, the window's valid image now, with `area` (which fits it) replaced by
    // `pixels` (rows of area.width * 4 bytes).
    std::shared_ptr<const std::vector<std::uint8_t>> changed(platform::cg::WindowNumber window,
                                                             const platform::cg::WindowImage& current,
                                                             const platform::desk::ImageArea& area,
                                                             std::span<const std::uint8_t> pixels);
    // A whole new image of the window.
    std::shared_ptr<const std::vector<std::uint8_t>> whole(platform::cg::WindowNumber window,
                                                           std::vector<std::uint8_t> pixels);
    // Lets go of what is kept for the windows not among `windows`.
    void keepOnly(const std::set<platform::cg::WindowNumber>& windows);

private:
    struct Pool;

    // A buffer of the window's pixels that comes back here when its last holder lets go of it. `previous`
    // is the number of the buffer these pixels were made from with `change` (0 and nullopt: none).
    std::shared_ptr<const std::vector<std::uint8_t>> handOut(platform::cg::WindowNumber window,
                                                             std::vector<std::uint8_t> pixels,
                                                             std::uint64_t previous,
                                                             std::optional<platform::desk::ImageArea> change);

    std::shared_ptr<Pool> pool_;
};

} // namespace corvane::desk
