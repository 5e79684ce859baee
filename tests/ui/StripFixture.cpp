/*
 * Helpers for the tab strip tests: SetUp registers a Notes application on the simulated desktop,
 * and showStrip builds a TabStripView inside a panel at originX, originY and wires every callback
 * into the text log. The press, drag, click and wheel helpers turn strip-local coordinates into
 * events delivered to that panel's window number. settle advances simulated time and drains
 * pending work before a test checks anything, and pixel renders the panel to read colours back.
 * showStrip must run before any event, pixel or cellFrame helper, since they all use panel and
 * strip.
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
// Each coordinate is rounded to the nearest integer, so (12.4, 6.6) logs as 12,7.
std::string pointText(corvane::core::Point p) {
    return std::to_string(int(std::lround(p.x))) + "," + std::to_string(int(std::lround(p.y)));
}
} // namespace

// All four channels, alpha included, must differ by at most tolerance; with tolerance 2,
// (10,10,10,255) and (12,9,10,255) are near.
bool near(const QColor& a, const QColor& b, int tolerance) {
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
    // Any menu a test left open is cancelled before the strip and panel are destroyed.
    if (auto menu = appkit::openMenu()) {
        menu->cancelTracking();
    }
    // The panel goes first, while the strip it shows as content view still exists.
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

// Ids start at 1000 and only the first `pinned` tabs are pinned; tabs(3, 1) gives ids 1000 to 1002
// titled Tab 0 to Tab 2, with only the first pinned.
std::vector<TabItem> StripFixture::tabs(int count, int pinned) {
    std::vector<TabItem> list;
    for (int i = 0; i < count; ++i) {
        auto t = item(std::uint32_t(1000 + i), "Tab " + std::to_string(i));
        t.pinned = i < pinned;
        list.push_back(t);
    }
    return list;
}

void StripFixture::showStrip(double width, std::vector<TabItem> items, int active) {
    strip = std::make_unique<TabStripView>();
    auto* s = strip.get();
    // Each callback appends one line to log, so tests compare the exact sequence, such as "reorder
    // 0 2".
    s->onSelect = [this](int i) { log.push_back("select " + std::to_string(i)); };
    s->onClose = [this](int i) { log.push_back("close " + std::to_string(i)); };
    s->onReorder = [this](int from, int to) {
        log.push_back("reorder " + std::to_string(from) + " " + std::to_string(to));
    };
    s->onDetach = [this](int i, corvane::core::Point p) {
        log.push_back("detach " + std::to_string(i) + " at " + pointText(p));
    };
    s->onMoveGroup = [this](corvane::ui::DragPhase phase, corvane::core::Point offset) {
        // Indexed by the DragPhase value, so these names must keep the enum's order.
        const char* names[] = {"began", "changed", "ended"};
        log.push_back(std::string("group ") + names[int(phase)] + " " + pointText(offset));
    };
    // The panel is sized to the strip and then moved to originX, originY; event() adds the same
    // origin, so strip-local points land on the strip.
    panel = std::make_unique<appkit::Panel>(corvane::core::Rect{0, 0, width, TabStripView::stripHeight});
    panel->setContentView(s);
    panel->setFrame(appkit::toCocoa(corvane::core::Rect{originX, originY, width, TabStripView::stripHeight}));
    panel->orderFrontRegardless();
    // Items are applied once the panel is in front, and settle lets the layout finish.
    s->update(std::move(items), active);
    settle();
}

cg::Event StripFixture::event(cg::EventType type, double x, double y, int clicks) const {
    cg::Event e;
    e.type = type;
    e.location = {originX + x, originY + y};
    e.setIntegerField(cg::fieldMouseClickState, clicks);
    return e;
}

void StripFixture::deliver(const cg::Event& e) {
    appkit::deliverEvent(panel->windowNumber(), e);
}

void StripFixture::press(double x, double y, int clicks) {
    deliver(event(cg::leftMouseDown, x, y, clicks));
}

void StripFixture::dragTo(double x, double y) {
    deliver(event(cg::leftMouseDragged, x, y));
}

void StripFixture::release(double x, double y) {
    deliver(event(cg::leftMouseUp, x, y));
}

void StripFixture::click(double x, double y) {
    press(x, y);
    release(x, y);
}

void StripFixture::moveTo(double x, double y) {
    // The desktop's pointer moves as well, so code asking the desktop for the mouse position sees
    // the same point as the event.
    desk->mouseMove({originX + x, originY + y});
    deliver(event(cg::mouseMoved, x, y));
}

void StripFixture::middleClick(double pressX, double releaseX) {
    // Press and release may fall at different x; button number 2 is the middle button in the
    // event's numbering.
    auto down = event(cg::otherMouseDown, pressX, 15);
    down.setIntegerField(cg::fieldMouseButtonNumber, 2);
    deliver(down);
    auto up = event(cg::otherMouseUp, releaseX, 15);
    up.setIntegerField(cg::fieldMouseButtonNumber, 2);
    deliver(up);
}

void StripFixture::rightClick(double x, double y) {
    deliver(event(cg::rightMouseDown, x, y));
    deliver(event(cg::rightMouseUp, x, y));
}

void StripFixture::wheel(int lines, bool precise) {
    auto e = event(cg::scrollWheel, 200, 15);
    // A precise scroll is marked continuous and carries its amount as a point delta; otherwise the
    // amount goes into the line delta.
    if (precise) {
        e.setIntegerField(cg::fieldScrollWheelIsContinuous, 1);
        e.setIntegerField(cg::fieldScrollWheelPointDeltaAxis1, lines);
    } else {
        e.setIntegerField(cg::fieldScrollWheelDeltaAxis1, lines);
    }
    deliver(e);
}

void StripFixture::settle() {
    desk->advance(std::chrono::milliseconds(300));
    desk->runUntilIdle();
}

QColor StripFixture::pixel(double x, double y) {
    // Pending drawing is flushed and the panel redrawn before its image is read; the image is in
    // device pixels, so (10, 5) at ratio 2 reads pixel (20, 10).
    appkit::displayIfNeeded();
    panel->display();
    const QImage& image = panel->image();
    const double scale = image.devicePixelRatio();
    return image.pixelColor(int(x * scale), int(y * scale));
}

QRect StripFixture::cellFrame(int index) const {
    // at throws std::out_of_range for an index past the last cell; the frame is in strip
    // coordinates.
    const auto* cell = strip->cells().at(std::size_t(index));
    return QRect(cell->mapTo(strip.get(), QPoint(0, 0)), cell->size());
}
