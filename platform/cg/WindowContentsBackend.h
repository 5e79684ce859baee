#pragma once

#include "platform/cg/WindowContents.h"

// The family of backend calls behind platform/cg/WindowContents.h: own windows' content, input on them,
// announcements and the beep. A backend without it ignores those calls.
namespace platform {

class WindowContentsBackend {
public:
    virtual ~WindowContentsBackend() = default;

    virtual void cgSetWindowImage(cg::WindowNumber window, cg::WindowImage image) = 0;
    virtual std::optional<cg::WindowImage> cgWindowImage(cg::WindowNumber window) = 0;
    virtual void cgSetWindowHasShadow(cg::WindowNumber window, bool shadow) = 0;
    virtual void cgSetWindowIgnoresMouseEvents(cg::WindowNumber window, bool ignores) = 0;
    virtual void cgSetWindowDescription(cg::WindowNumber window, const cf::Value& description) = 0;
    virtual void cgSetOwnWindowInputHandler(cg::OwnWindowInput handler) = 0;
    // Only a backend that serves other processes asks for it; others ignore it.
    virtual void cgSetAccessibilityProvider(cg::AccessibilityProvider) {}
    virtual void cgPostAnnouncement(const std::string& text, int priority) = 0;
    virtual void cgBeep() = 0;
};

} // namespace platform
