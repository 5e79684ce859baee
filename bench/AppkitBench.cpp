// Rendering one 1200 x 30 strip panel and handing its image to the window server, in process on the
// simulated desktop.
#include "platform/dispatch/Scheduler.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/Window.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QWidget>

namespace {

using namespace platform;

constexpr int tabCount = 8;

// A strip of tabs with titles, like the tab bar's.
class StripView : public QWidget {
public:
    int generation = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), appkit::systemColor(appkit::SystemColor::windowBackground).resolved(this));
        const double tab = double(width()) / tabCount;
        painter.setFont(appkit::systemFont(12));
        for (int i = 0; i < tabCount; ++i) {
            const QRectF cell(i * tab + 2, 3, tab - 4, height() - 6);
            painter.fillPath(appkit::roundedRect(cell, 6),
                             i == generation % tabCount ? QColor(255, 255, 255) : QColor(225, 225, 228));
            painter.setPen(appkit::systemColor(appkit::SystemColor::label).resolved(this));
            painter.drawText(cell.adjusted(10, 0, -10, 0), Qt::AlignVCenter,
                             appkit::truncated(QString("Window title %1 of a long document").arg(i),
                                               painter.font(), cell.width() - 20,
                                               appkit::Truncation::middle));
        }
    }
};

void BM_RenderAndHandOverStripPanel(benchmark::State& state) {
    auto desk = sim::Desktop::virtualTime();
    desk->addDisplay({.frame = {0, 0, 2560, 1440}});
    appkit::ensureApplication();
    StripView view;
    {
        appkit::Panel panel(appkit::Rect{0, 0, 1200, 30});
        panel.setContentView(&view);
        panel.setFrame(appkit::toCocoa(appkit::Rect{100, 70, 1200, 30}));
        panel.orderFrontRegardless();
        for (auto _ : state) {
            ++view.generation;
            view.update();
            appkit::displayIfNeeded();
            benchmark::DoNotOptimize(panel.image().constBits());
        }
    }
    platform::install({});
}
BENCHMARK(BM_RenderAndHandOverStripPanel)->Unit(benchmark::kMillisecond);

} // namespace
