#include "desk/ImageBuffers.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace corvane::desk {

using platform::cg::WindowNumber;
using platform::desk::ImageArea;

struct ImageBuffers::Pool {
    // The buffer handed out last for a window (while it lives), its number and that of the window's buffer
    // before it, and where the two differ (nullopt: anywhere). Numbers are never used twice.
    struct Shown {
        const std::vector<std::uint8_t>* buffer = nullptr;
        std::uint64_t number = 0;
        std::uint64_t previous = 0;
        std::optional<ImageArea> change;
    };
    // A buffer nobody holds any more, with the number it was handed out under.
    struct Spare {
        std::vector<std::uint8_t> pixels;
        std::uint64_t number = 0;
    };

    // A buffer's last holder let go of it: it is kept as its window's spare while the window is known.
    void giveBack(WindowNumber window, std::uint64_t number, std::vector<std::uint8_t> pixels) {
        std::lock_guard held(lock);
        const auto it = shown.find(window);
        if (it == shown.end()) {
            return;
        }
        if (it->second.number == number) {
            // Its address may be taken by another buffer now.
            it->second.buffer = nullptr;
        }
        spares[window] = Spare{std::move(pixels), number};
    }

    std::mutex lock;
    std::uint64_t lastNumber = 0;
    std::map<WindowNumber, Shown> shown;
    std::map<WindowNumber, Spare> spares;
};

ImageBuffers::ImageBuffers() : pool_(std::make_shared<Pool>()) {}

std::shared_ptr<const std::vector<std::uint8_t>> ImageBuffers::handOut(WindowNumber window,
                                                                       std::vector<std::uint8_t> pixels,
                                                                       std::uint64_t previous,
                                                                       std::optional<ImageArea> change) {
    std::uint64_t number = 0;
    {
        std::lock_guard held(pool_->lock);
        number = ++pool_->lastNumber;
    }
    std::weak_ptr<Pool> weak = pool_;
    std::shared_ptr<const std::vector<std::uint8_t>> buffer(
        new std::vector<std::uint8_t>(std::move(pixels)),
        [weak, window, number](const std::vector<std::uint8_t>* p) {
            std::unique_ptr<std::vector<std::uint8_t>> owned(const_cast<std::vector<std::uint8_t>*>(p));
            if (auto pool = weak.lock()) {
                pool->giveBack(window, number, std::move(*owned));
            }
        });
    std::lock_guard held(pool_->lock);
    pool_->shown[window] = Pool::Shown{buffer.get(), number, previous, change};
    return buffer;
}

std::shared_ptr<const std::vector<std::uint8_t>>
ImageBuffers::changed(WindowNumber window, const platform::cg::WindowImage& current, const ImageArea& area,
                      std::span<const std::uint8_t> pixels) {
    const std::vector<std::uint8_t>& now = *current.pixels;
    Pool::Shown shown;
    std::optional<Pool::Spare> spare;
    {
        std::lock_guard held(pool_->lock);
        shown = pool_->shown[window];
        if (const auto it = pool_->spares.find(window); it != pool_->spares.end()) {
            spare = std::move(it->second);
            pool_->spares.erase(it);
        }
    }
    // The buffer the change is made against, when it is the one handed out last.
    const std::uint64_t base = shown.buffer == &now ? shown.number : 0;
    std::vector<std::uint8_t> next;
    if (spare && spare->pixels.size() == now.size()) {
        next = std::move(spare->pixels);
        // When the current image is the buffer handed out last and the spare the one before it, only the
        // change between them is copied.
        if (base != 0 && shown.change && spare->number == shown.previous) {
            const ImageArea& behind = *shown.change;
            const std::size_t rowBytes = std::size_t(current.width) * 4;
            for (std::uint32_t y = behind.y; y < behind.y + behind.height; ++y) {
                const std::size_t at = y * rowBytes + std::size_t(behind.x) * 4;
                std::memcpy(next.data() + at, now.data() + at, std::size_t(behind.width) * 4);
            }
        } else {
            std::memcpy(next.data(), now.data(), now.size());
        }
    } else {
        next = now;
    }
    platform::desk::pasteArea(next, current.width, area, pixels);
    return handOut(window, std::move(next), base, area);
}

std::shared_ptr<const std::vector<std::uint8_t>> ImageBuffers::whole(WindowNumber window,
                                                                     std::vector<std::uint8_t> pixels) {
    return handOut(window, std::move(pixels), 0, std::nullopt);
}

void ImageBuffers::keepOnly(const std::set<WindowNumber>& windows) {
    std::lock_guard held(pool_->lock);
    std::erase_if(pool_->shown, [&](const auto& entry) { return !windows.contains(entry.first); });
    std::erase_if(pool_->spares, [&](const auto& entry) { return !windows.contains(entry.first); });
}

} // namespace corvane::desk
