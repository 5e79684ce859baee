/*
 * Implements the strip fixture. showStrip builds a TabStripView inside a panel at the fixed
 * desktop origin and records every callback as a text line in log. The input helpers take strip
 * coordinates, turn them into desktop points through at(), and end with runUntilIdle so work
 * deferred by the event finishes before the test checks anything. settle also advances 300 ms of
 * virtual time so animations complete. TearDown cancels any open menu before releasing the panel
 * and then the strip.
 */
#include "StripFixture.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/ScreenGeometry.h"

#include <cmath>

using namespace platform;
using corvane::ui::TabItem;
using corvane::ui::TabStripView;

namespace {
std::string pointText(corvane::Point p) {
    // Each coordinate is rounded to the nearest integer, so (249.6, 190.2) becomes "250,190".
    return std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y)));
}
} // namespace

bool near(const QColor& a, const QColor& b, int tolerance) {
    // Alpha is compared as well. With the default tolerance of 3, (10,10,10) and (13,7,10) count
    // as near.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

void StripFixture::SetUp() {
    DesktopFixture::SetUp();
    appkit::ensureApplication();
    desk->addApp({.pid = 501, .bundleID = "com.example.notes", .name = "Notes"});
    desk->runUntilIdle();
}

void StripFixture::TearDown() {
    // A menu a test left open stops tracking before the panel and strip are released.
    if (auto menu = appkit::openMenu()) {
        menu->cancelTracking();
    }
    // The panel is released before the strip, and both before the desktop fixture tears down.
    panel.reset();
    strip.reset();
    DesktopFixture::TearDown();
}

TabItem StripFixture::item(std::uint32_t id, std::string title, std::string app) {
    TabItem item;
    item.id = id;
    item.title = std::move(title);
    item.appName = std::move(app);
    return item;
}

std::vector<TabItem> StripFixture::tabs(int count, int pinned) {
    std::vector<TabItem> list;
    for (int i = 0; i < count; ++i) {
        // Ids start at 1000, so tab i has id 1000 + i and the title "Tab i". tabs(4, 1) pins only
        // tab 0.
        auto t = item(std::uint32_t(1000 + i), "Tab " + std::to_string(i));
        t.pinned = i < pinned;
        list.push_back(t);
    }
    return list;
}

void StripFixture::showStrip(double width, std::vector<TabItem> items, int active) {
    // Each call replaces the previous strip and panel, so a test may show several strips in turn.
    strip = std::make_unique<TabStripView>();
    auto* s = strip.get();
    s->onSelect = [this](int i) { log.push_back("select " + std::to_string(i)); };
    s->onClose = [this](int i) { log.push_back("close " + std::to_string(i)); };
    s->onReorder = [this](int from, int to) {
        log.push_back("reorder " + std::to_string(from) + " " + std::to_string(to));
    };
    s->onDetach = [this](int i, corvane::Point p) {
        log.push_back("detach " + std::to_string(i) + " at " + pointText(p));
    };
    s->onMoveGroup = [this](corvane::ui::DragPhase phase, corvane::Point offset) {
        // The phase value indexes this table, so began, changed and ended must be 0, 1 and 2.
        const char* names[] = {"began", "changed", "ended"};
        log.push_back(std::string("group ") + names[int(phase)] + " " + pointText(offset));
    };
    panel = std::make_unique<appkit::Panel>(corvane::Rect{0, 0, width, TabStripView::stripHeight});
    panel->setContentView(s);
    // The frame is given top-left on the desktop and converted by toCocoa into Cocoa's flipped
    // coordinates.
    panel->setFrame(appkit::toCocoa(corvane::Rect{originX, originY, width, TabStripView::stripHeight}));
    panel->orderFrontRegardless();
    // Items are set only after the panel is on screen, then settle lets the layout and animations
    // finish.
    s->update(std::move(items), active);
    settle();
}

corvane::Point StripFixture::at(double x, double y) {
    // at(30, 15) gives the desktop point (130, 85).
    return {originX + x, originY + y};
}

void StripFixture::press(double x, double y, int clicks) {
    desk->mouseDown(at(x, y), clicks);
    desk->runUntilIdle();
}

void StripFixture::dragTo(double x, double y) {
    desk->mouseDrag(at(x, y));
    desk->runUntilIdle();
}

void StripFixture::release(double x, double y) {
    desk->mouseUp(at(x, y));
    desk->runUntilIdle();
}

void StripFixture::click(double x, double y) {
    press(x, y);
    release(x, y);
}

void StripFixture::moveTo(double x, double y) {
    desk->mouseMove(at(x, y));
    desk->runUntilIdle();
}

void StripFixture::middleClick(double pressX, double releaseX) {
    // Press and release x may differ, so a test can release over another tab. y is fixed at the
    // strip's middle, 15.
    desk->otherMouseDown(at(pressX, 15));
    desk->otherMouseUp(at(releaseX, 15));
    desk->runUntilIdle();
}

void StripFixture::rightClick(double x, double y) {
    desk->rightMouseDown(at(x, y));
    desk->rightMouseUp(at(x, y));
    desk->runUntilIdle();
}

void StripFixture::wheel(int lines, bool precise) {
    // The wheel always scrolls at (200, 15) of the strip. precise is passed through unchanged.
    desk->scroll(at(200, 15), lines, 0, precise);
    desk->runUntilIdle();
}

void StripFixture::settle() {
    desk->advance(std::chrono::milliseconds(300));
    desk->runUntilIdle();
}

QColor StripFixture::pixel(double x, double y) {
    appkit::displayIfNeeded();
    panel->display();
    const QImage& image = panel->image();
    const double scale = image.devicePixelRatio();
    // Point coordinates are scaled to image pixels. At ratio 2, point (10.5, 3) reads pixel (21,
    // 6).
    return image.pixelColor(int(x * scale), int(y * scale));
}

QRect StripFixture::cellFrame(int index) const {
    const auto* cell = strip->cells().at(std::size_t(index));
    // The cell's origin is mapped into strip coordinates; its size is kept as it is.
    return QRect(cell->mapTo(strip.get(), QPoint(0, 0)), cell->size());
}
