/*
 * Helpers shared by the appkit tests: builders for synthetic mouse and key events, a click helper,
 * and the fixture that starts the appkit application on the desktop fixture and adds a Notes app
 * with one window. pixel reads a window's rendered image, and onScreenOrder lists on-screen window
 * numbers in the order the window list returns them.
 */
#include "AppkitFixture.h"

#include "platform/appkit/KeyCodes.h"
#include "platform/cg/WindowList.h"

platform::cg::Event mouseEvent(platform::cg::EventType type, platform::appkit::Point at, int clicks) {
    platform::cg::Event e;
    e.type = type;
    e.location = at;
    // The click count goes into the mouse click-state field.
    e.setIntegerField(platform::cg::fieldMouseClickState, clicks);
    return e;
}

platform::cg::Event keyEvent(int qtKey, platform::cg::EventType type) {
    platform::cg::Event e;
    e.type = type;
    // The Qt key is turned into a platform key code before it is stored.
    e.setIntegerField(platform::cg::fieldKeyboardKeycode, platform::appkit::keyCodeOf(qtKey));
    return e;
}

void click(platform::cg::WindowNumber window, platform::appkit::Point at) {
    platform::appkit::deliverEvent(window, mouseEvent(platform::cg::leftMouseDown, at));
    platform::appkit::deliverEvent(window, mouseEvent(platform::cg::leftMouseUp, at));
}

void AppkitFixture::SetUp() {
    DesktopFixture::SetUp();
    platform::appkit::ensureApplication();
    desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
    notesWindow = desk->addWindow(notes, {.frame = {100, 100, 800, 600}, .title = "Groceries"});
    desk->runUntilIdle();
}

void AppkitFixture::TearDown() {
    DesktopFixture::TearDown();
}

QColor AppkitFixture::pixel(const platform::appkit::Window& window, double x, double y) {
    const QImage& image = window.image();
    const double scale = image.devicePixelRatio();
    // Points are scaled by the image's device pixel ratio before indexing, so at ratio 2 the point
    // (20, 20) reads pixel (40, 40).
    return image.pixelColor(int(x * scale), int(y * scale));
}

std::vector<platform::cg::WindowNumber> AppkitFixture::onScreenOrder() const {
    std::vector<platform::cg::WindowNumber> numbers;
    auto list = platform::cg::windowList(platform::cg::listOnScreenOnly, platform::cg::nullWindow);
    // If the window list comes back empty-handed, an empty array is walked and no numbers are
    // returned.
    for (const auto& entry : list.value_or(platform::cf::Array{})) {
        const auto* dictionary = entry.asDictionary();
        auto it = dictionary ? dictionary->find(platform::cg::windowNumberKey) : dictionary->end();
        if (dictionary && it != dictionary->end()) {
            numbers.push_back(platform::cg::WindowNumber(it->second.asInt().value_or(0)));
        }
    }
    return numbers;
}
