#pragma once

#include "CorvaneUI/strip/TabStripView.h"
#include "platform/appkit/Window.h"
#include "platform/cg/Event.h"
#include "support/DesktopFixture.h"

#include <QColor>

#include <memory>
#include <string>
#include <vector>

// A strip in its panel at (100, 70) of a 1440 x 900 simulated desktop on virtual time, its callbacks
// written down as lines.
class StripFixture : public corvane::test::DesktopFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the strip `width` points wide showing the items, in a panel on screen.
    void showStrip(double width, std::vector<corvane::ui::TabItem> items, int active = 0);
    static corvane::ui::TabItem item(std::uint32_t id, std::string title, std::string app = "Notes");
    static std::vector<corvane::ui::TabItem> tabs(int count, int pinned = 0);

    // Input through the simulated desktop at a point of the strip (its own coordinates).
    void press(double x, double y = 15, int clicks = 1);
    void dragTo(double x, double y = 15);
    void release(double x, double y = 15);
    void click(double x, double y = 15);
    void moveTo(double x, double y = 15);
    void middleClick(double pressX, double releaseX);
    void rightClick(double x, double y = 15);
    void wheel(int lines, bool precise = false);
    // Lets animations and deferred work finish.
    void settle();

    // The colour of the rendered panel at a point of the strip.
    QColor pixel(double x, double y);
    // The left edge of the cell of item `index` in strip coordinates.
    QRect cellFrame(int index) const;

    // A point of the strip on the desktop.
    static corvane::Point at(double x, double y);

    static constexpr double originX = 100;
    static constexpr double originY = 70;
    std::unique_ptr<platform::appkit::Panel> panel;
    std::unique_ptr<corvane::ui::TabStripView> strip;
    std::vector<std::string> log;
};

// Colours compared within rounding.
bool near(const QColor& a, const QColor& b, int tolerance = 3);
