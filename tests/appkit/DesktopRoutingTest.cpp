/*
 * Drives a panel through the simulated desktop's own mouse, wheel and key devices, rather than
 * delivering events straight to a window, and checks what the Qt widgets inside receive. Each test
 * starts with a red strip panel ordered just above the other application's window, with a button
 * at the strip's right end. The window server's hit testing, click-through and activation then
 * decide where each event goes. Announcements are checked as the desktop records them.
 */
#include "AppkitFixture.h"

#include "platform/appkit/Accessibility.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/ScreenGeometry.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace platform;
using appkit::Panel;
using appkit::Rect;

namespace {

// A strip that notes its presses (with the button) and wheel deltas.
class StripView : public QWidget {
public:
    // The button of each press in arrival order; the second click of a double click is expected
    // here as a press too, besides the count in doubles.
    std::vector<Qt::MouseButton> presses;
    std::vector<QPoint> wheels;
    int doubles = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(255, 0, 0)); }
    void mousePressEvent(QMouseEvent* e) override { presses.push_back(e->button()); }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubles; }
    void wheelEvent(QWheelEvent* e) override {
        // Pixel deltas win when the event carries them; otherwise the angle delta, in Qt's eighths
        // of a degree, is kept.
        wheels.push_back(e->pixelDelta().isNull() ? e->angleDelta() : e->pixelDelta());
    }
};

// The same story through the simulated desktop's devices: a strip panel above Notes' window.
class DesktopRoutingTest : public AppkitFixture {
protected:
    void SetUp() override {
        AppkitFixture::SetUp();
        strip = std::make_unique<StripView>();
        button = new QPushButton("+", strip.get());
        // In strip coordinates the button spans x 270 to 300, so with the panel at (100, 70) it
        // covers screen x 370 to 400 and y 70 to 100, and (385, 85) in the tests is its centre.
        button->setGeometry(270, 0, 30, 30);
        panel = std::make_unique<Panel>(Rect{0, 0, 300, 30});
        panel->setContentView(strip.get());
        panel->setFrame(appkit::toCocoa(Rect{100, 70, 300, 30}));
        panel->orderWindow(cg::WindowOrder::above, notesWindow);
        desk->runUntilIdle();
    }
    // The panel goes before the strip it shows, and both before the fixture tears the desktop
    // down.
    void TearDown() override {
        panel.reset();
        strip.reset();
        AppkitFixture::TearDown();
    }

    std::unique_ptr<StripView> strip;
    QPushButton* button = nullptr;
    std::unique_ptr<Panel> panel;
};

} // namespace

TEST_F(DesktopRoutingTest, TheDesktopKeepsThePanelsLatestImage) {
    auto image = desk->windowImage(panel->windowNumber());
    ASSERT_TRUE(image);
    // 300 by 30 points at scale 2 give 600 by 60 pixels.
    EXPECT_EQ(image->width, 600u);
    EXPECT_EQ(image->height, 60u);
    EXPECT_DOUBLE_EQ(image->scale, 2.0);
    // The first pixel, premultiplied ARGB in native order: opaque red.
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(image->pixels->data());
    EXPECT_EQ(*pixel, 0xFFFF0000u);
}

TEST_F(DesktopRoutingTest, AClickOnThePanelReachesItsChildButtonAndNotTheWindowBeneath) {
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    desk->activate(notes);

    desk->mouseDown({385, 85});
    desk->mouseUp({385, 85});
    desk->runUntilIdle();

    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(strip->presses.empty());
    // Clicking the panel does not activate this application: the other one stays active.
    EXPECT_EQ(desk->app(notes)->active, true);
}

TEST_F(DesktopRoutingTest, AClickThroughPanelLetsTheClickReachTheWindowBeneath) {
    // Over the top of Notes' window, like the skirt under a strip.
    panel->setServerFrame(Rect{100, 120, 300, 30});
    panel->setIgnoresMouseEvents(true);
    appkit::activate();
    ASSERT_FALSE(desk->app(notes)->active);

    desk->mouseDown({200, 135});
    desk->mouseUp({200, 135});
    desk->runUntilIdle();

    EXPECT_TRUE(strip->presses.empty());
    EXPECT_TRUE(desk->app(notes)->active);
}

TEST_F(DesktopRoutingTest, MiddleButtonsWheelsAndDoubleClicksArriveAsTheirQtEvents) {
    desk->otherMouseDown({200, 85});
    desk->otherMouseUp({200, 85});
    desk->rightMouseDown({200, 85});
    desk->rightMouseUp({200, 85});
    desk->mouseDown({200, 85}, 1);
    desk->mouseUp({200, 85}, 1);
    desk->mouseDown({200, 85}, 2);
    desk->mouseUp({200, 85}, 2);
    desk->scroll({200, 85}, -3);
    // The first scroll of 3 lines is expected as angle delta -360, 120 per line; with the last
    // argument true the second is expected as pixel delta (4, -12).
    desk->scroll({200, 85}, -12, 4, true);
    desk->runUntilIdle();

    EXPECT_EQ(strip->presses, (std::vector<Qt::MouseButton>{Qt::MiddleButton, Qt::RightButton, Qt::LeftButton,
                                                            Qt::LeftButton}));
    EXPECT_EQ(strip->doubles, 1);
    EXPECT_EQ(strip->wheels, (std::vector<QPoint>{QPoint(0, -360), QPoint(4, -12)}));
}

TEST_F(DesktopRoutingTest, KeysReachTheKeyWindowWhileThisApplicationIsActive) {
    appkit::Window window(Rect{300, 300, 300, 100});
    QLineEdit field;
    window.setContentView(&field);
    window.makeKeyAndOrderFront();

    desk->activate(notes);
    desk->keyDown(appkit::keyCodeOf(Qt::Key_A));
    desk->runUntilIdle();
    // The key goes to the active application, so nothing reaches the field.
    EXPECT_EQ(field.text(), "");

    appkit::activate();
    desk->keyDown(appkit::keyCodeOf(Qt::Key_A));
    desk->runUntilIdle();
    EXPECT_EQ(field.text(), "a");
}

TEST_F(DesktopRoutingTest, AnnouncementsGoThroughTheDesktop) {
    appkit::announce("Release to group the windows", appkit::AnnouncementPriority::high);
    const auto announced = desk->announcements();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].text, "Release to group the windows");
    EXPECT_EQ(announced[0].priority, 90);
    EXPECT_EQ(announced[0].pid, 100);
}
