// The own windows of desk clients: their images (the rectangle that changed, as raw bytes), shadow,
// click-through and description; input on them pushed to their owner; announcements and beeps; and `ctl
// choose`, which clicks an item of a described window as a user would.
#include "desk/DeskServiceParts.h"
#include "platform/desk/ImageArea.h"

#include <algorithm>
#include <cmath>

namespace corvane::desk {

using namespace platform;
using namespace platform::desk;

namespace {

Json imageJson(const cg::WindowImage& image, bool withPixels) {
    Json j{{"width", image.width}, {"height", image.height}, {"scale", image.scale}};
    if (withPixels) {
        j["data"] = toBase64(image.pixels->data(), image.pixels->size());
    }
    return j;
}

// The most pixels a side of an image may have, whatever its window.
constexpr std::uint32_t maxImageSide = 16384;

// The largest image an own window can show: its frame (normalised) at the largest scale of the displays it
// is on, or of all displays when it is on none, with a pixel for rounding.
std::pair<std::uint64_t, std::uint64_t> imageLimit(platform::sim::Desktop& d, cg::WindowNumber window) {
    const Rect frame = d.window(window).frame.standardized();
    double scale = 0;
    double anyScale = 1;
    const auto screens = d.wsScreens();
    for (const auto id : d.cgActiveDisplays()) {
        for (const auto& screen : screens) {
            if (screen.number != id) {
                continue;
            }
            anyScale = std::max(anyScale, screen.backingScaleFactor);
            if (!d.cgDisplayBounds(id).intersection(frame).isEmpty()) {
                scale = std::max(scale, screen.backingScaleFactor);
            }
        }
    }
    if (scale <= 0) {
        scale = anyScale;
    }
    const auto side = [scale](double points) {
        const double pixels = std::ceil((points + 1) * scale);
        return std::isfinite(pixels) ? std::uint64_t(std::clamp(pixels, 0.0, double(maxImageSide))) : 0;
    };
    return {side(frame.width()), side(frame.height())};
}

std::uint64_t byteCount(std::pair<std::uint64_t, std::uint64_t> size) {
    return size.first * size.second * 4;
}

// The frame of item `index` of a described window: its "items" (a menu) or its "buttons" (an alert).
std::optional<Rect> describedFrame(const cf::Value& description, std::size_t index) {
    const auto* d = description.asDictionary();
    if (!d) {
        return std::nullopt;
    }
    for (const char* list : {"items", "buttons"}) {
        auto it = d->find(list);
        const cf::Array* entries = it == d->end() ? nullptr : it->second.asArray();
        if (entries && index < entries->size()) {
            const auto* entry = (*entries)[index].asDictionary();
            auto frame = entry ? entry->find("frame") : decltype(entry->end()){};
            if (entry && frame != entry->end()) {
                return frame->second.asRect();
            }
        }
    }
    return std::nullopt;
}

} // namespace

void DeskService::addWindowContentsHandlers() {
    auto d = desk_;
    auto& h = handlers_;
    h["cgSetWindowImage"] = [this, d](Peer& p, const Json& r) {
        const auto window = static_cast<cg::WindowNumber>(uintAt(r, "window"));
        const auto width = integerAt<std::uint32_t>(r, "width");
        const auto height = integerAt<std::uint32_t>(r, "height");
        const double scale = numberAt(r, "scale");
        const ImageArea area = imageAreaFromJson(member(r, "area"));
        if (width > maxImageSide || height > maxImageSide || !fitsIn(area, width, height)) {
            throw WireError("an image piece outside its image");
        }
        if (!(scale > 0 && scale <= 16)) {
            throw WireError("an image of an impossible scale");
        }
        if (p.bytes.size() != area.byteCount()) {
            throw WireError("an image piece of the wrong size");
        }
        if (!ownedBy(p, window)) {
            return Json::object();
        }
        const bool whole = area == wholeImage(width, height);
        // A window's first image, or one of a new size: the buffers of windows gone are let go.
        const auto windows = whole ? std::optional(ownWindows()) : std::nullopt;
        // Checked and taken in one step, so that two images together cannot pass the bound one by one.
        std::lock_guard held(imageLock_);
        checkImageBound(p, window, width, height);
        std::shared_ptr<const std::vector<std::uint8_t>> pixels;
        if (whole) {
            imageBuffers_.keepOnly(*windows);
            pixels = imageBuffers_.whole(window, std::move(p.bytes));
        } else {
            // A change: never into the image it was made against, which readers may still hold.
            const auto before = d->windowImage(window);
            if (!before || before->width != width || before->height != height || before->scale != scale) {
                throw WireError("a change to an image the desk does not hold");
            }
            pixels = imageBuffers_.changed(window, *before, area, p.bytes);
        }
        d->cgSetWindowImage(window, {width, height, scale, std::move(pixels)});
        imageRevisions_[window] = nextImageRevision_++;
        return Json::object();
    };
    h["cgWindowImage"] = [d](Peer& p, const Json& r) {
        auto image = d->windowImage(static_cast<cg::WindowNumber>(uintAt(r, "window")));
        if (!image) {
            return Json{{"image", nullptr}};
        }
        p.answerBytes = image->pixels;
        return Json{{"image", imageJson(*image, false)}};
    };
    h["cgSetWindowHasShadow"] = [this, d](Peer& p, const Json& r) {
        const auto window = static_cast<cg::WindowNumber>(uintAt(r, "window"));
        if (ownedBy(p, window)) {
            d->cgSetWindowHasShadow(window, boolAt(r, "shadow"));
        }
        return Json::object();
    };
    h["cgSetWindowIgnoresMouseEvents"] = [this, d](Peer& p, const Json& r) {
        const auto window = static_cast<cg::WindowNumber>(uintAt(r, "window"));
        if (ownedBy(p, window)) {
            d->cgSetWindowIgnoresMouseEvents(window, boolAt(r, "ignores"));
        }
        return Json::object();
    };
    h["cgSetWindowDescription"] = [this, d](Peer& p, const Json& r) {
        const auto window = static_cast<cg::WindowNumber>(uintAt(r, "window"));
        if (ownedBy(p, window)) {
            d->cgSetWindowDescription(window, valueFromJson(member(r, "description")));
        }
        return Json::object();
    };
    h["cgSetOwnWindowInput"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        if (!boolAt(r, "on")) {
            d->setOwnWindowInputFor(s.pid, nullptr);
            return Json::object();
        }
        std::weak_ptr<Session> weak = p.session;
        d->setOwnWindowInputFor(s.pid, [weak](cg::WindowNumber window, const cg::Event& event) {
            if (auto session = weak.lock()) {
                session->push(
                    Json{{"push", "ownInput"}, {"id", 0}, {"window", window}, {"event", toJson(event)}});
            }
        });
        return Json::object();
    };
    h["cgPostAnnouncement"] = [this, d](Peer& p, const Json& r) {
        d->postAnnouncementFor(requireSession(p).pid, stringAt(r, "text"),
                               static_cast<int>(intAt(r, "priority")));
        return Json::object();
    };
    h["cgBeep"] = [this, d](Peer& p, const Json&) {
        d->beepFor(requireSession(p).pid);
        return Json::object();
    };
    // Control: what a client's own window declares to accessibility clients, asked of the client.
    h["ax"] = [this](Peer&, const Json& r) {
        const auto window = integerAt<cg::WindowNumber>(r, "number");
        const auto owner = ownerOf(window);
        if (!owner) {
            throw WireError("window " + std::to_string(window) + " is not a client's own window");
        }
        const auto answer = askClient(*owner, Json{{"push", "axTree"}, {"id", 0}, {"window", window}});
        if (!answer) {
            throw WireError("the client of window " + std::to_string(window) + " did not answer");
        }
        const cf::Value tree = valueFromJson(member(*answer, "tree"));
        if (tree.isNull()) {
            throw WireError("window " + std::to_string(window) +
                            " declares nothing to accessibility clients");
        }
        return Json{{"ax", plainJson(tree)}};
    };
    // Control: a click at the centre of a described window's item, as a user would choose it.
    h["choose"] = [d](Peer&, const Json& r) {
        const auto window = static_cast<cg::WindowNumber>(uintAt(r, "window"));
        const auto frame = describedFrame(d->windowDescription(window), uintAt(r, "index"));
        if (!frame) {
            throw WireError("window " + std::to_string(window) + " shows no such item");
        }
        const Point centre{frame->midX(), frame->midY()};
        d->mouseMove(centre);
        d->mouseDown(centre);
        d->mouseUp(centre);
        return Json::object();
    };
}

void DeskService::checkImageBound(Peer& peer, cg::WindowNumber window, std::uint32_t width,
                                  std::uint32_t height) {
    auto& d = *desk_;
    const auto limit = imageLimit(d, window);
    if (width > limit.first || height > limit.second) {
        throw WireError("an image of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels is larger than window " + std::to_string(window) + " can show (" +
                        std::to_string(limit.first) + " x " + std::to_string(limit.second) + ")");
    }
    // Together with the client's other images: an image kept from before its window shrank counts too.
    std::set<cg::WindowNumber> windows;
    {
        Session& s = requireSession(peer);
        std::lock_guard held(s.lock);
        windows = s.windows;
    }
    std::uint64_t held = byteCount({width, height});
    std::uint64_t allowed = 0;
    for (const auto n : windows) {
        allowed += byteCount(imageLimit(d, n));
        if (n != window) {
            if (const auto image = d.windowImage(n)) {
                held += image->pixels->size();
            }
        }
    }
    if (held > allowed) {
        throw WireError("the client's images together would be larger than its windows can show");
    }
}

Json DeskService::windowContentsJson(cg::WindowNumber window, bool withImage) {
    Json j = Json::object();
    j["shadow"] = desk_->windowHasShadow(window);
    j["ignoresMouse"] = desk_->windowIgnoresMouseEvents(window);
    const cf::Value description = desk_->windowDescription(window);
    if (!description.isNull()) {
        j["description"] = toJson(description);
    }
    if (auto image = desk_->windowImage(window)) {
        j["image"] = imageJson(*image, withImage);
        std::lock_guard held(imageLock_);
        j["image"]["revision"] = imageRevisions_[window];
    }
    return j;
}

} // namespace corvane::desk
