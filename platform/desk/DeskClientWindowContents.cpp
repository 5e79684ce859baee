// The window-contents family of the desk client: own windows' images (only the rectangle that changed, as
// raw bytes after the request), shadow, click-through and description; input on them; announcements and
// beeps.
#include "platform/desk/DeskClientParts.h"
#include "platform/desk/ImageArea.h"
#include "platform/system/SystemLog.h"

namespace platform::desk {

namespace {

// Only images of the same width, height and scale are compared pixel by pixel, because changedArea
// needs two images of one size.
bool sameShape(const cg::WindowImage& a, const cg::WindowImage& b) {
    return a.width == b.width && a.height == b.height && a.scale == b.scale;
}

} // namespace

// The whole image is sent unless held has the same shape. In that case only the changed rectangle
// goes out, and nothing goes out when no pixel changed. For example, a 100x50 image whose rows 10
// to 12 changed across the full width sends area {0, 10, 100, 3}, which is 1200 bytes taken in
// place.
void DeskClient::sendImage(cg::WindowNumber window, const cg::WindowImage& image,
                           const std::optional<cg::WindowImage>& held) {
    ImageArea area = wholeImage(image.width, image.height);
    if (held && sameShape(*held, image)) {
        const auto changed = changedArea(*held, image);
        if (!changed) {
            return; // the desk shows this already
        }
        area = *changed;
    }
    // There are 4 bytes per pixel, as ImageArea::byteCount assumes.
    const std::size_t rowBytes = std::size_t(image.width) * 4;
    std::vector<std::uint8_t> copied;
    std::span<const std::uint8_t> bytes;
    if (area.x == 0 && area.width == image.width) {
        // Whole rows lie in one piece of the image: no copy.
        bytes = std::span(image.pixels->data() + area.y * rowBytes, area.height * rowBytes);
    } else {
        // The rows of a narrower area are not contiguous in the image, so they are packed into
        // copied. That vector must live until the call returns, because bytes points into it.
        copied = copyArea(image, area);
        bytes = copied;
    }
    // The width, height and scale are those of the whole image, and the area tells the desk where
    // in that image the bytes belong.
    call("cgSetWindowImage",
         {{"window", window},
          {"width", image.width},
          {"height", image.height},
          {"scale", image.scale},
          {"area", toJson(area)}},
         bytes);
}

void DeskClient::cgSetWindowImage(cg::WindowNumber window, cg::WindowImage image) {
    // An invalid or empty image is dropped without telling the desk, and the held image is kept.
    if (!image.isValid() || image.width == 0 || image.height == 0) {
        return;
    }
    // The held image is copied out under imagesLock_, so the comparison and the send run without
    // the lock.
    std::optional<cg::WindowImage> held;
    {
        std::lock_guard locked(imagesLock_);
        if (auto it = sentImages_.find(window); it != sentImages_.end()) {
            held = it->second;
        }
    }
    try {
        // A partial send that fails is retried once with the whole image. A whole send that fails
        // is rethrown to the outer handler.
        try {
            sendImage(window, image, held);
        } catch (const WireError&) {
            if (!held) {
                throw;
            }
            // The desk may no longer hold what the change was made against: the whole image once more.
            sendImage(window, image, std::nullopt);
        }
    } catch (const WireError& e) {
        // Drawing goes on; the window shows its last image the desk took.
        std::lock_guard locked(imagesLock_);
        // Forgetting the held image makes the next call send the whole image, because what the
        // desk holds is no longer known.
        sentImages_.erase(window);
        platform::system::log("Corvane: the desk refused the image of window " + std::to_string(window) +
                              ": " + e.what());
        return;
    }
    std::lock_guard locked(imagesLock_);
    // The image is recorded only after the desk took it, so later calls compare against what the
    // desk holds.
    sentImages_[window] = std::move(image);
}

std::optional<cg::WindowImage> DeskClient::cgWindowImage(cg::WindowNumber window) {
    std::vector<std::uint8_t> pixels;
    // The pixels arrive as raw bytes after the answer and are read into pixels. An "image" member
    // that is null means the desk has no image.
    const Json answer = call("cgWindowImage", {{"window", window}}, {}, &pixels);
    const Json& image = member(answer, "image");
    if (image.is_null()) {
        return std::nullopt;
    }
    cg::WindowImage result;
    result.width = static_cast<std::uint32_t>(uintAt(image, "width"));
    result.height = static_cast<std::uint32_t>(uintAt(image, "height"));
    result.scale = numberAt(image, "scale");
    result.pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels));
    // An answer whose pixel bytes do not agree with its width and height is an error, not an empty
    // result.
    if (!result.isValid()) {
        throw WireError("an image whose size does not match its pixels");
    }
    return result;
}

void DeskClient::cgSetWindowHasShadow(cg::WindowNumber window, bool shadow) {
    call("cgSetWindowHasShadow", {{"window", window}, {"shadow", shadow}});
}

void DeskClient::cgSetWindowIgnoresMouseEvents(cg::WindowNumber window, bool ignores) {
    call("cgSetWindowIgnoresMouseEvents", {{"window", window}, {"ignores", ignores}});
}

void DeskClient::cgSetWindowDescription(cg::WindowNumber window, const cf::Value& description) {
    call("cgSetWindowDescription", {{"window", window}, {"description", toJson(description)}});
}

void DeskClient::cgSetOwnWindowInputHandler(cg::OwnWindowInput handler) {
    // The on flag is taken before handler is moved from.
    const bool on = static_cast<bool>(handler);
    {
        std::lock_guard held(handlersLock_);
        // The handler is stored before the desk is told, so input that the desk sends after
        // switching on finds it in place. An empty handler switches input off.
        handlers_->ownInput = std::move(handler);
    }
    call("cgSetOwnWindowInput", {{"on", on}});
}

void DeskClient::cgSetAccessibilityProvider(cg::AccessibilityProvider provider) {
    std::lock_guard held(handlersLock_);
    handlers_->accessibility = std::move(provider);
}

void DeskClient::cgPostAnnouncement(const std::string& text, int priority) {
    call("cgPostAnnouncement", {{"text", text}, {"priority", priority}});
}

void DeskClient::cgBeep() {
    call("cgBeep");
}

} // namespace platform::desk
