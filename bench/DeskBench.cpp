// An attribute read, a window-list read (500 windows) and the frame of one window (its window-server
// description) through the desk's socket, against the same reads on the desktop in process; the list and the
// frame also right after the window moved, as while it is dragged.
#include "desk/DeskServer.h"
#include "desk/DeskService.h"
#include "platform/desk/DeskClient.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/Thread.h"
#include "platform/sim/Desktop.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace cg = platform::cg;

constexpr int windowCount = 500;
constexpr int appCount = 10;

// One desk for the whole run: a real-time desktop with 500 windows, served on a socket in a temporary
// folder, and a client of it.
struct Bench {
    Bench() {
        char pattern[] = "/tmp/corvane-desk-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        scheduler = std::make_shared<platform::RealScheduler>();
        platform::installScheduler(scheduler);
        platform::sim::Desktop::Options options;
        options.ownPid = 99;
        desk = platform::sim::Desktop::realTime(options);
        desk->addDisplay({.frame = {0, 0, 2560, 1440}});
        for (int a = 0; a < appCount; ++a) {
            desk->addApp({.pid = 500 + a, .name = "App " + std::to_string(a)});
        }
        for (int w = 0; w < windowCount; ++w) {
            desk->addWindow(500 + w % appCount,
                            {.frame = {double(w % 40) * 20, double(w % 30) * 20, 800, 600},
                             .title = "Window " + std::to_string(w)});
        }
        service = std::make_shared<corvane::desk::DeskService>(desk);
        server = std::make_unique<corvane::desk::DeskServer>(service, folder + "/bench.sock");
        server->start();
        client = platform::desk::DeskClient::open(folder + "/bench.sock", {.pid = 4242, .name = "Bench"});
        window = desk->windowOrder()[windowCount / 2];
        element = desk->windowElement(window);
    }
    ~Bench() {
        client->close();
        server->stop();
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    std::shared_ptr<platform::RealScheduler> scheduler;
    std::shared_ptr<platform::sim::Desktop> desk;
    std::shared_ptr<corvane::desk::DeskService> service;
    std::unique_ptr<corvane::desk::DeskServer> server;
    std::shared_ptr<platform::desk::DeskClient> client;
    cg::WindowNumber window = 0;
    platform::ax::ElementRef element;
};

Bench& bench() {
    static Bench b;
    return b;
}

void attributeRead(benchmark::State& state, platform::AccessibilityBackend& backend) {
    const auto element = bench().element;
    for (auto _ : state) {
        benchmark::DoNotOptimize(backend.axCopyAttribute(element, "AXPosition"));
    }
}

void windowListRead(benchmark::State& state, platform::WindowServerBackend& backend) {
    for (auto _ : state) {
        auto list =
            backend.cgWindowList(cg::listOnScreenOnly | cg::listExcludeDesktopElements, cg::nullWindow);
        benchmark::DoNotOptimize(list);
    }
    state.counters["windows"] = windowCount;
}

void frameRead(benchmark::State& state, platform::WindowServerBackend& backend) {
    const std::vector<cg::WindowNumber> one{bench().window};
    for (auto _ : state) {
        benchmark::DoNotOptimize(backend.cgDescribeWindows(one));
    }
}

// The window moves by a point before every read, as an application moves it while the user drags.
void moveWindow(int step) {
    bench().desk->setFrameByApp(bench().window, {double(100 + step % 200), 100, 800, 600});
}

void windowListAfterMove(benchmark::State& state, platform::WindowServerBackend& backend) {
    int step = 0;
    for (auto _ : state) {
        moveWindow(++step);
        auto list =
            backend.cgWindowList(cg::listOnScreenOnly | cg::listExcludeDesktopElements, cg::nullWindow);
        benchmark::DoNotOptimize(list);
    }
    state.counters["windows"] = windowCount;
}

void frameReadAfterMove(benchmark::State& state, platform::WindowServerBackend& backend) {
    const std::vector<cg::WindowNumber> one{bench().window};
    int step = 0;
    for (auto _ : state) {
        moveWindow(++step);
        benchmark::DoNotOptimize(backend.cgDescribeWindows(one));
    }
}

void BM_AttributeRead_InProcess(benchmark::State& state) {
    attributeRead(state, *bench().desk);
}
void BM_AttributeRead_Desk(benchmark::State& state) {
    attributeRead(state, *bench().client);
}
void BM_WindowList500_InProcess(benchmark::State& state) {
    windowListRead(state, *bench().desk);
}
void BM_WindowList500_Desk(benchmark::State& state) {
    windowListRead(state, *bench().client);
}

void BM_FrameRead_InProcess(benchmark::State& state) {
    frameRead(state, *bench().desk);
}
void BM_FrameRead_Desk(benchmark::State& state) {
    frameRead(state, *bench().client);
}
void BM_WindowList500AfterMove_InProcess(benchmark::State& state) {
    windowListAfterMove(state, *bench().desk);
}
void BM_WindowList500AfterMove_Desk(benchmark::State& state) {
    windowListAfterMove(state, *bench().client);
}
void BM_FrameReadAfterMove_InProcess(benchmark::State& state) {
    frameReadAfterMove(state, *bench().desk);
}
void BM_FrameReadAfterMove_Desk(benchmark::State& state) {
    frameReadAfterMove(state, *bench().client);
}

// The floor under every call through the desk: one byte to a thread blocked on a Unix socket and back, two
// thread wake-ups and nothing else. On a machine whose cores are idle the wake-ups dominate every figure
// above.
void BM_SocketRoundTrip_Floor(benchmark::State& state) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    auto echo = platform::dispatch::Thread::start(
        "bench.echo", platform::dispatch::QoS::userInteractive, [fd = fds[1]] {
            char byte = 0;
            while (::read(fd, &byte, 1) == 1 && byte != 0) {
                [[maybe_unused]] const auto n = ::write(fd, &byte, 1);
            }
        });
    char byte = 1;
    for (auto _ : state) {
        [[maybe_unused]] const auto sent = ::write(fds[0], &byte, 1);
        [[maybe_unused]] const auto got = ::read(fds[0], &byte, 1);
    }
    byte = 0;
    [[maybe_unused]] const auto last = ::write(fds[0], &byte, 1);
    echo->join();
    ::close(fds[0]);
    ::close(fds[1]);
}

BENCHMARK(BM_SocketRoundTrip_Floor);
BENCHMARK(BM_AttributeRead_InProcess);
BENCHMARK(BM_AttributeRead_Desk);
BENCHMARK(BM_WindowList500_InProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowList500_Desk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameRead_InProcess);
BENCHMARK(BM_FrameRead_Desk);
BENCHMARK(BM_WindowList500AfterMove_InProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowList500AfterMove_Desk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameReadAfterMove_InProcess);
BENCHMARK(BM_FrameReadAfterMove_Desk);

} // namespace
