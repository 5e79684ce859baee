// Corvane as a user runs it, measured from outside on a desk with the default scene: the time from starting
// the program to its status item in the menu bar, and the processor time it takes over 10 s with five groups
// and no input (read from /proc). Prints both; not a Google Benchmark: each figure is one run of real time.
//
//   app_start_idle_bench [--desk PATH] [--corvane PATH]
#include "tools/scenario/DeskRun.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvane::tools::DeskRun;
using corvane::tools::eventually;

// User and system time of the process so far, in clock ticks.
long long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces, start after the last ')'.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoll(field);
        } else if (i == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return utime + stime;
}

} // namespace

int main(int argc, char** argv) {
    fs::path desk = CORVANE_BENCH_DESK;
    fs::path corvane = CORVANE_BENCH_CORVANE;
    for (int i = 1; i + 1 < argc; i += 2) {
        (std::string(argv[i]) == "--desk" ? desk : corvane) = argv[i + 1];
    }
    DeskRun run(desk, corvane, fs::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid())));
    if (!run.startDesk()) {
        std::cerr << "the desk did not start\n";
        return 2;
    }
    const auto began = std::chrono::steady_clock::now();
    auto app = run.startCorvane();
    if (!eventually([&] { return !run.statusItem(app->pid()).is_null(); }, 30s)) {
        std::cerr << "no status item\n";
        return 1;
    }
    const auto start = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began);
    std::cout << "start to status item: " << start.count() << " ms\n";

    // Five pairs of windows side by side, each pair grouped by a drag of the upper one onto the lower one;
    // wide enough to be groupable.
    for (int i = 0; i < 5; ++i) {
        const int x = 20 + i * 360;
        run.ctl({"add-window", "501", "--title", "Upper " + std::to_string(i), "--frame",
                 std::to_string(x) + ",100,330,200"});
        run.ctl({"add-window", "501", "--title", "Lower " + std::to_string(i), "--frame",
                 std::to_string(x) + ",450,330,200"});
        run.ctl({"drag", std::to_string(x + 165), "112", std::to_string(x + 165), "462", "--steps", "8",
                 "--hold", "700"});
    }
    int groups = 0;
    eventually(
        [&] {
            const auto state = run.stateFile();
            groups = state ? int((*state)["groups"].size()) : 0;
            return groups == 5;
        },
        10s);
    std::cout << "groups formed: " << groups << '\n';
    std::this_thread::sleep_for(1s);

    const long long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const auto before = cpuTicks(app->pid());
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(10s);
    const auto ticks = cpuTicks(app->pid()) - before;
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    const double percent = 100.0 * double(ticks) / double(ticksPerSecond) / seconds;
    std::cout << "idle with " << groups << " groups: " << percent << " % of one core over " << seconds
              << " s (" << ticks << " ticks)\n";
    return groups == 5 && percent < 1.0 ? 0 : 1;
}
