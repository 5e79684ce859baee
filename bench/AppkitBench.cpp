// Rendering one 1200 x 30 strip panel and handing its image to the window server: in process on the
// simulated desktop, and through a desk's socket. And the hand-over alone through the desk, from the
// rendered image to the desk holding it, for a change of every pixel and for a hover that changes one cell.
#include "desk/DeskServer.h"
#include "desk/DeskService.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/Window.h"
#include "platform/cg/WindowContents.h"
#include "platform/desk/DeskClient.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QWidget>

#include <unistd.h>

#include <filesystem>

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
        // Each generation shades the background anew, so that a change reaches every row and column.
        const QColor background = appkit::systemColor(appkit::SystemColor::windowBackground).resolved(this);
        painter.fillRect(rect(), generation % 2 ? background.darker(105) : background);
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

// One change of the strip, rendered and handed over.
void renderStrip(benchmark::State& state) {
    StripView view;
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

void BM_RenderAndHandOverStripPanel(benchmark::State& state) {
    auto desk = sim::Desktop::virtualTime();
    desk->addDisplay({.frame = {0, 0, 2560, 1440}});
    appkit::ensureApplication();
    renderStrip(state);
    platform::install({});
}

// Runs `body` with this process as a client of a desk served on a socket in a temporary folder, with one
// display of scale 2.
template <class Body> void throughADesk(Body body) {
    char pattern[] = "/tmp/corvane-appkit-bench-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    auto scheduler = std::make_shared<RealScheduler>();
    installScheduler(scheduler);
    sim::Desktop::Options options;
    options.ownPid = 99;
    auto desk = sim::Desktop::realTime(options);
    desk->addDisplay({.frame = {0, 0, 2560, 1440}});
    auto service = std::make_shared<corvane::desk::DeskService>(desk);
    auto server = std::make_unique<corvane::desk::DeskServer>(service, folder + "/bench.sock");
    server->start();
    {
        auto client =
            platform::desk::DeskClient::open(folder + "/bench.sock", {.pid = 4242, .name = "Bench"});
        platform::install(platform::Backend::allFrom(client, scheduler));
        appkit::ensureApplication();
        body();
        client->close();
    }
    server->stop();
    platform::install({});
    std::filesystem::remove_all(folder);
}

void BM_RenderAndHandOverStripPanelThroughTheDesk(benchmark::State& state) {
    throughADesk([&] { renderStrip(state); });
}
BENCHMARK(BM_RenderAndHandOverStripPanelThroughTheDesk)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RenderAndHandOverStripPanel)->Unit(benchmark::kMillisecond);

// The strip's image at scale 2 after `change` (a new generation shades every tab; a hover lights one).
QImage stripImage(int generation, bool hovered) {
    StripView view;
    view.generation = generation;
    view.resize(1200, 30);
    QImage image(2400, 60, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.render(&painter);
    if (hovered) {
        // The hover's light over the fourth cell only.
        const double tab = 1200.0 / tabCount;
        painter.fillRect(QRectF(3 * tab + 2, 3, tab - 4, 24), QColor(0, 0, 0, 20));
    }
    return image;
}

// Hands the two images over in turn, as the window layer hands over a rendered image (appkit's
// handOverImage): the buffer it drew into, shared with the window server (here the desk's client) rather
// than copied.
void handOverInTurn(benchmark::State& state, const QImage& first, const QImage& second) {
    appkit::Panel panel(appkit::Rect{0, 0, 1200, 30});
    panel.setFrame(appkit::toCocoa(appkit::Rect{100, 70, 1200, 30}));
    panel.orderFrontRegardless();
    const cg::WindowImage images[] = {appkit::windowImageOf(first), appkit::windowImageOf(second)};
    bool flip = false;
    for (auto _ : state) {
        cg::setWindowImage(panel.windowNumber(), images[flip ? 1 : 0]);
        flip = !flip;
    }
}

void BM_HandOverFullStripRedrawThroughTheDesk(benchmark::State& state) {
    throughADesk([&] { handOverInTurn(state, stripImage(0, false), stripImage(1, false)); });
}
BENCHMARK(BM_HandOverFullStripRedrawThroughTheDesk)->Unit(benchmark::kMicrosecond);

void BM_HandOverOneCellHoverThroughTheDesk(benchmark::State& state) {
    throughADesk([&] { handOverInTurn(state, stripImage(0, false), stripImage(0, true)); });
}
BENCHMARK(BM_HandOverOneCellHoverThroughTheDesk)->Unit(benchmark::kMicrosecond);

} // namespace
