/*
 * Checks appkit windows and panels against the simulated window server. The areas covered are
 * content drawn at the backing scale and a view handed back when its panel goes, redraws on the
 * main loop's idle turn, and drawn pixels shared with the server without copies. Also covered are
 * transparent clear panels, frames read in Cocoa and server coordinates, window ordering, level,
 * alpha and collection behaviour, closing, and resizing content while the top edge stays put.
 */
#include "AppkitFixture.h"

#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/SystemColor.h"

#include <QPainter>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;
using appkit::Panel;
using appkit::Rect;

namespace {

// A view that fills its left half red and its right half blue.
class HalvesView : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The right half is width() - width()/2 wide, so an odd width still fills every column; at
        // 200 each half is 100 wide.
        painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        painter.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
    }
};

} // namespace

using WindowTest = AppkitFixture;

TEST_F(WindowTest, PanelContentIsRenderedAtTheBackingScaleAndHandedBackWhenThePanelGoes) {
    // Declared outside the panel's scope so the view outlives the panel.
    HalvesView view;
    {
        Panel panel(Rect{0, 0, 200, 30});
        panel.setContentView(&view);
        panel.setFrame(appkit::toCocoa(Rect{300, 70, 200, 30}));
        panel.orderFrontRegardless();

        // A 200 x 30 panel at scale 2 gives a 400 x 60 image.
        EXPECT_EQ(panel.image().size(), QSize(400, 60));
        EXPECT_EQ(pixel(panel, 10, 15), QColor(Qt::red));
        // The probes are in points: x 190 lies in the blue half of the 200-point view, but as a
        // pixel it would fall in the red half of the 400-pixel image.
        EXPECT_EQ(pixel(panel, 190, 15), QColor(Qt::blue));
        EXPECT_EQ(view.size(), QSize(200, 30));
    }
    // The view outlived its panel, unparented.
    EXPECT_EQ(view.parentWidget(), nullptr);
}

namespace {

// A 100×20 panel on screen showing a green view.
struct GreenPanel {
    // Declared before the panel, so the panel is destroyed first and lets go of the view while the
    // view is still alive.
    QWidget view;
    Panel panel{Rect{0, 0, 100, 20}};

    GreenPanel() {
        // Auto fill makes the widget paint its palette background, so every pixel shows the
        // colour.
        view.setAutoFillBackground(true);
        view.setPalette(QPalette(Qt::green));
        panel.setContentView(&view);
        panel.orderFrontRegardless();
    }
};

} // namespace

TEST_F(WindowTest, AChangedViewIsRenderedAgainOnTheNextTurnOfTheMainLoop) {
    GreenPanel shown;
    auto& [view, panel] = shown;
    EXPECT_EQ(pixel(panel, 50, 10), QColor(Qt::green));

    // A plain widget change: the display pass of the main loop's next idle turn renders and hands it over.
    view.setPalette(QPalette(Qt::yellow));
    // The idle turn runs the display pass, which redraws and hands the new image to the server.
    desk->runUntilIdle();

    EXPECT_EQ(pixel(panel, 50, 10), QColor(Qt::yellow));
    EXPECT_FALSE(panel.needsDisplay());
    const auto kept = desk->windowImage(panel.windowNumber());
    ASSERT_TRUE(kept);
    // Reads the server image's first pixel as a 32-bit word and compares it with the RGBA value of
    // yellow.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(kept->pixels->data())[0], QColor(Qt::yellow).rgba());
}

// The window server takes the drawn pixels as they are, without a copy; what it holds and what a caller kept
// stay as they were while the window draws again and again.
TEST_F(WindowTest, PicturesKeptByTheServerOrACallerStayAsTheyWereWhenTheWindowDrawsAgain) {
    GreenPanel shown;
    auto& [view, panel] = shown;
    // A QImage copy shares the panel's pixels until one side writes.
    const QImage kept = panel.image();
    const auto served = desk->windowImage(panel.windowNumber());
    ASSERT_TRUE(served && served->isValid());
    // The same address shows that the server holds the panel's own buffer.
    EXPECT_EQ(served->pixels->data(), kept.constBits()) << "handed over without a copy";

    // Each redraw must leave the earlier buffers alone: both the caller's copy and the server's
    // first image still read green.
    for (const auto colour : {Qt::yellow, Qt::red, Qt::blue}) {
        view.setPalette(QPalette(colour));
        desk->runUntilIdle();
        EXPECT_EQ(pixel(panel, 50, 10), QColor(colour));
        const auto now = desk->windowImage(panel.windowNumber());
        ASSERT_TRUE(now && now->isValid());
        EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(now->pixels->data())[0], QColor(colour).rgba());
        EXPECT_EQ(kept.pixelColor(10, 10), QColor(Qt::green));
        EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(served->pixels->data())[0],
                  QColor(Qt::green).rgba());
    }
}

TEST_F(WindowTest, AClearPanelLeavesUncoveredPixelsTransparent) {
    Panel panel(Rect{0, 0, 50, 50});
    panel.orderFrontRegardless();
    // With no content view and no background, nothing covers the pixel, so its alpha stays 0.
    EXPECT_EQ(pixel(panel, 25, 25).alpha(), 0);

    panel.setBackgroundColor(appkit::dynamicColor(Qt::white, Qt::black));
    // Displaying after the background change fills the uncovered pixel; the test expects the white
    // variant here.
    panel.displayIfNeeded();
    EXPECT_EQ(pixel(panel, 25, 25), QColor(Qt::white));
}

TEST_F(WindowTest, FramesReadTheSameInBothCoordinateSystems) {
    Panel panel(Rect{0, 0, 300, 200});
    // A target whose top-left is at y 100 and which is 300 high, on a 900-point main screen.
    panel.setFrame(appkit::toCocoa(Rect{40, 100, 300, 300}));

    // The Cocoa y counts from the bottom: 900 - 100 - 300 gives 500.
    EXPECT_EQ(panel.frame(), (Rect{40, 500, 300, 300}));
    EXPECT_EQ(panel.serverFrame(), (Rect{40, 100, 300, 300}));
    EXPECT_EQ(desk->window(panel.windowNumber()).frame, (Rect{40, 100, 300, 300}));
}

TEST_F(WindowTest, APanelOrderedAboveAnotherApplicationsWindowIsListedInFrontOfIt) {
    Panel strip(Rect{0, 0, 800, 30});
    Panel skirt(Rect{0, 0, 800, 28});
    // A window that has not been ordered in is not on screen.
    EXPECT_FALSE(desk->window(strip.windowNumber()).onScreen);

    strip.orderWindow(cg::WindowOrder::above, notesWindow);
    // The skirt is placed relative to the strip's number, so it ends up between the strip and the
    // other application's window.
    skirt.orderWindow(cg::WindowOrder::below, strip.windowNumber());

    const auto order = onScreenOrder();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], strip.windowNumber());
    EXPECT_EQ(order[1], skirt.windowNumber());
    EXPECT_EQ(order[2], notesWindow);
    // Both panels belong to this process, so the server lists them under one pid.
    EXPECT_EQ(desk->window(strip.windowNumber()).pid, desk->window(skirt.windowNumber()).pid);

    strip.orderOut();
    EXPECT_FALSE(desk->window(strip.windowNumber()).onScreen);
    EXPECT_FALSE(strip.isVisible());
}

TEST_F(WindowTest, LevelAlphaAndCollectionBehaviourAreKept) {
    Panel panel(Rect{0, 0, 300, 200}, appkit::StyleMask::nonactivatingPanel, cg::floatingWindowLevel);
    panel.setAlphaValue(0.25);
    // The raw value reads back as the four named flags the assertion lists.
    panel.setCollectionBehavior(329);

    EXPECT_EQ(desk->window(panel.windowNumber()).layer, cg::floatingWindowLevel);
    EXPECT_DOUBLE_EQ(desk->window(panel.windowNumber()).alpha, 0.25);
    EXPECT_EQ(panel.collectionBehavior(),
              appkit::CollectionBehavior::canJoinAllSpaces | appkit::CollectionBehavior::transient |
                  appkit::CollectionBehavior::ignoresCycle | appkit::CollectionBehavior::fullScreenAuxiliary);
    // A non-activating panel created at the floating level refuses key status.
    EXPECT_FALSE(panel.canBecomeKey());
}

TEST_F(WindowTest, ClosingAWindowHidesItAfterTellingItsOwner) {
    appkit::Window window(Rect{0, 0, 400, 300});
    window.makeKeyAndOrderFront();
    EXPECT_TRUE(window.isKeyWindow());
    // The 400 x 300 content gets a 28-point title bar, which makes the frame 400 x 328.
    EXPECT_EQ(window.frame().size, (appkit::Size{400, 328}));
    int willClose = 0;
    window.onWillClose = [&] { ++willClose; };

    window.performClose();

    EXPECT_EQ(willClose, 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isKeyWindow());
    // Closing only hides the window: the server still knows its number.
    EXPECT_TRUE(desk->hasWindow(window.windowNumber()));
}

TEST_F(WindowTest, SettingTheContentSizeKeepsTheTopEdge) {
    appkit::Window window(Rect{100, 400, 400, 300});
    const double top = window.frame().maxY();

    // Growing the content by 200 moves the frame's origin down, so maxY, the top edge in Cocoa
    // coordinates, stays the same.
    window.setContentSize({400, 500});

    EXPECT_DOUBLE_EQ(window.frame().maxY(), top);
    EXPECT_DOUBLE_EQ(window.contentRect().height(), 500);
}
