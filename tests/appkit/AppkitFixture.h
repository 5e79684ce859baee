#pragma once

#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"
#include "support/DesktopFixture.h"

#include <QImage>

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
