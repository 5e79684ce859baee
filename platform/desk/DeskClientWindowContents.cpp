// The window-contents family of the desk client: own windows' images (in pieces of whole rows under the
// desk's request limit), shadow, click-through and description; input on them; announcements and beeps.
#include "platform/desk/DeskClientParts.h"

namespace platform::desk {

void DeskClient::cgSetWindowImage(cg::WindowNumber window, cg::WindowImage image) {
    if (!image.isValid() || image.width == 0 || image.height == 0) {
        return;
    }
    // Pieces of whole rows, each well under the desk's request limit once in base64.
    constexpr std::size_t pieceBytes = 512 * 1024;
    const std::size_t rowBytes = std::size_t(image.width) * 4;
    const std::uint32_t rowsPerPiece = std::uint32_t(std::max<std::size_t>(1, pieceBytes / rowBytes));
    for (std::uint32_t row = 0; row < image.height; row += rowsPerPiece) {
        const std::uint32_t rows = std::min(rowsPerPiece, image.height - row);
        call("cgSetWindowImage",
             {{"window", window},
              {"width", image.width},
              {"height", image.height},
              {"scale", image.scale},
              {"row", row},
              {"rows", rows},
              {"data", toBase64(image.pixels->data() + row * rowBytes, rows * rowBytes)}});
    }
}

std::optional<cg::WindowImage> DeskClient::cgWindowImage(cg::WindowNumber window) {
    const Json answer = call("cgWindowImage", {{"window", window}});
    const Json& image = member(answer, "image");
    if (image.is_null()) {
        return std::nullopt;
    }
    cg::WindowImage result;
    result.width = static_cast<std::uint32_t>(uintAt(image, "width"));
    result.height = static_cast<std::uint32_t>(uintAt(image, "height"));
    result.scale = numberAt(image, "scale");
    result.pixels = std::make_shared<const std::vector<std::uint8_t>>(fromBase64(stringAt(image, "data")));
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
    const bool on = static_cast<bool>(handler);
    {
        std::lock_guard held(handlersLock_);
        handlers_->ownInput = std::move(handler);
    }
    call("cgSetOwnWindowInput", {{"on", on}});
}

void DeskClient::cgPostAnnouncement(const std::string& text, int priority) {
    call("cgPostAnnouncement", {{"text", text}, {"priority", priority}});
}

void DeskClient::cgBeep() {
    call("cgBeep");
}

} // namespace platform::desk
