/*
 * Tests dynamic colours and appearances. SwatchView fills itself with a colour that has a light
 * and a dark value and counts the appearance-change events, which it consumes.
 * switchSystemAppearance writes or removes the dark interface-style preference, posts the
 * theme-changed distributed notification and runs the queue. Tests check that a system switch
 * repaints in the dark value, that a window's own appearance overrides the system's until cleared,
 * and that system colours differ between light and dark.
 */
#include "AppkitFixture.h"

#include "platform/appkit/SystemColor.h"
#include "platform/workspace/Notifications.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;
using appkit::Appearance;

namespace {

// A view filled with a dynamic colour, counting the appearance changes it is told of.
class SwatchView : public QWidget {
public:
    appkit::DynamicColor colour = appkit::dynamicColor(QColor(250, 250, 250), QColor(20, 20, 20));
    int changes = 0;

protected:
    bool event(QEvent* e) override {
        // Returning true ends the change event here, so it is counted and not passed on to
        // QWidget.
        if (e->type() == appkit::appearanceChangeEventType()) {
            ++changes;
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour.resolved(this)); }
};

class AppearanceTest : public AppkitFixture {
protected:
    void switchSystemAppearance(bool dark) {
        // Light is expressed by removing the key, not by writing a light value.
        desk->setPreference(std::string(appkit::interfaceStyleKey),
                            dark ? std::optional(cf::Value(std::string("Dark"))) : std::nullopt);
        workspace::postDistributedNotification(appkit::themeChangedNotification);
        desk->runUntilIdle();
    }
};

} // namespace

TEST_F(AppearanceTest, SwitchingTheSystemToDarkRedrawsDynamicColoursInTheirDarkValue) {
    SwatchView swatch;
    appkit::Panel panel(appkit::Rect{0, 0, 40, 40});
    panel.setContentView(&swatch);
    panel.orderFrontRegardless();
    EXPECT_EQ(appkit::systemAppearance(), Appearance::aqua);
    EXPECT_EQ(pixel(panel, 20, 20), QColor(250, 250, 250));

    switchSystemAppearance(true);

    EXPECT_EQ(appkit::systemAppearance(), Appearance::darkAqua);
    EXPECT_EQ(swatch.changes, 1);
    EXPECT_EQ(pixel(panel, 20, 20), QColor(20, 20, 20));
}

TEST_F(AppearanceTest, AWindowsOwnAppearanceWinsOverTheSystems) {
    SwatchView swatch;
    appkit::Panel panel(appkit::Rect{0, 0, 40, 40});
    panel.setContentView(&swatch);
    panel.setAppearance(Appearance::darkAqua);
    panel.orderFrontRegardless();
    // Setting darkAqua on the panel sends one change event. The later system switches send none
    // because the panel's own appearance wins.
    EXPECT_EQ(swatch.changes, 1);
    EXPECT_EQ(pixel(panel, 20, 20), QColor(20, 20, 20));

    switchSystemAppearance(true);
    switchSystemAppearance(false);
    EXPECT_EQ(swatch.changes, 1);
    EXPECT_EQ(appkit::effectiveAppearance(&swatch), Appearance::darkAqua);

    // Once cleared, the panel follows the system again, now light, after a redraw.
    panel.setAppearance(std::nullopt);
    panel.displayIfNeeded();
    EXPECT_EQ(pixel(panel, 20, 20), QColor(250, 250, 250));
}

TEST_F(AppearanceTest, SystemColoursHaveALightAndADarkValue) {
    const auto label = appkit::systemColor(appkit::SystemColor::label);
    EXPECT_NE(label.resolved(Appearance::aqua), label.resolved(Appearance::darkAqua));
    // With no widget given, the effective appearance here is the light one.
    EXPECT_EQ(appkit::effectiveAppearance(nullptr), Appearance::aqua);
}
