// The own windows of desk clients: their images (in pieces under the request limit), shadow, click-through
// and description; input on them pushed to their owner; announcements and beeps; and `ctl choose`, which
// clicks an item of a described window as a user would.
#include "desk/DeskServiceParts.h"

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
        const auto width = uintAt(r, "width");
        const auto height = uintAt(r, "height");
        const auto row = uintAt(r, "row");
        const auto rows = uintAt(r, "rows");
        constexpr std::uint64_t maxSide = 16384;
        if (width == 0 || height == 0 || width > maxSide || height > maxSide || row >= height ||
            rows > height - row) {
            throw WireError("an image piece outside its image");
        }
        const auto bytes = fromBase64(stringAt(r, "data"));
        if (bytes.size() != rows * width * 4) {
            throw WireError("an image piece of the wrong size");
        }
        if (!ownedBy(p, window)) {
            return Json::object();
        }
        std::shared_ptr<std::vector<std::uint8_t>> whole;
        {
            std::lock_guard held(lock_);
            auto& piece = images_[window];
            if (!piece || piece->size() != width * height * 4) {
                piece = std::make_shared<std::vector<std::uint8_t>>(width * height * 4, 0);
            }
            std::copy(bytes.begin(), bytes.end(), piece->begin() + std::ptrdiff_t(row * width * 4));
            if (row + rows == height) {
                whole = std::move(piece);
                images_.erase(window);
            }
        }
        // The image shows once its last rows have come.
        if (whole) {
            d->cgSetWindowImage(window,
                                {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                 numberAt(r, "scale"), std::move(whole)});
        }
        return Json::object();
    };
    h["cgWindowImage"] = [d](Peer&, const Json& r) {
        auto image = d->windowImage(static_cast<cg::WindowNumber>(uintAt(r, "window")));
        return Json{{"image", image ? imageJson(*image, true) : Json(nullptr)}};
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
    }
    return j;
}

} // namespace corvane::desk
