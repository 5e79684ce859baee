#pragma once

#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"
#include "support/DesktopFixture.h"

#include <QImage>

// Events as the window server hands them to this application's windows.
platform::cg::Event mouseEvent(platform::cg::EventType type, platform::appkit::Point at, int clicks = 1);
platform::cg::Event keyEvent(int qtKey, platform::cg::EventType type = platform::cg::keyDown);
// A press and release of the left button at `at`, over `window` (0: over no window of this application).
void click(platform::cg::WindowNumber window, platform::appkit::Point at);

// Corvane's windows on a simulated desktop with virtual time: one 1440 x 900 display at scale 2 and
// another application, Notes, with one window.
class AppkitFixture : public corvane::test::DesktopFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The colour of the window's last rendered image at a point of the window (in points, top-left).
    static QColor pixel(const platform::appkit::Window& window, double x, double y);
    // The window-list numbers of the on-screen windows, front to back.
    std::vector<platform::cg::WindowNumber> onScreenOrder() const;

    static constexpr platform::Pid notes = 501;
    platform::cg::WindowNumber notesWindow = 0;
};
