/*
 * Forwards the calls of platform/cg/WindowContents.h to the window-contents family of the
 * installed backend. Each call asks for that family first; when there is none, setters do nothing
 * and windowImage answers nothing. setWindowImage also drops an image whose pixel buffer is
 * missing or is not width * height * 4 bytes, so the backend only receives images whose size
 * matches their pixels.
 */
#include "platform/cg/WindowContents.h"

#include "platform/Backend.h"
#include "platform/cg/WindowContentsBackend.h"

namespace platform::cg {

namespace {

// Asked anew on each call rather than kept; a null answer means the calls below are ignored.
WindowContentsBackend* family() {
    return windowContentsBackend();
}

} // namespace

void setWindowImage(WindowNumber window, WindowImage image) {
    if (auto f = family(); f && image.isValid()) {
        f->cgSetWindowImage(window, std::move(image));
    }
}

std::optional<WindowImage> windowImage(WindowNumber window) {
    auto f = family();
    return f ? f->cgWindowImage(window) : std::nullopt;
}

void setWindowHasShadow(WindowNumber window, bool shadow) {
    if (auto f = family()) {
        f->cgSetWindowHasShadow(window, shadow);
    }
}

void setWindowIgnoresMouseEvents(WindowNumber window, bool ignores) {
    if (auto f = family()) {
        f->cgSetWindowIgnoresMouseEvents(window, ignores);
    }
}

void setWindowDescription(WindowNumber window, const cf::Value& description) {
    if (auto f = family()) {
        f->cgSetWindowDescription(window, description);
    }
}

void setOwnWindowInputHandler(OwnWindowInput handler) {
    if (auto f = family()) {
        f->cgSetOwnWindowInputHandler(std::move(handler));
    }
}

void setAccessibilityProvider(AccessibilityProvider provider) {
    if (auto f = family()) {
        f->cgSetAccessibilityProvider(std::move(provider));
    }
}

void postAnnouncement(const std::string& text, int priority) {
    if (auto f = family()) {
        f->cgPostAnnouncement(text, priority);
    }
}

void beep() {
    if (auto f = family()) {
        f->cgBeep();
    }
}

} // namespace platform::cg
