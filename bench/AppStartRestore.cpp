// Corvane as a user runs it, measured from outside on a desk with the default scene: the time from starting
// the program to the groups of its previous run restored, while Corvane also runs on another desk (whose
// watchdog belongs to that desk, not to this one). Each run: group the browser's two windows, quit in order,
// wait until this desk's watchdog has ended, start again and wait for the group. Prints every run and the
// median; not a Google Benchmark: each figure is one run of real time.
//
//   app_start_restore_bench [--desk PATH] [--corvane PATH] [--runs N]
#include "tools/scenario/DeskRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvane::tools::DeskRun;
using corvane::tools::eventually;

int groupCount(const DeskRun& run) {
    const auto state = run.stateFile();
    return state && (*state)["groups"].is_array() ? int((*state)["groups"].size()) : -1;
}

// This desk's watchdogs: those named in its own watchdog log.
std::vector<pid_t> watchdogsOf(const DeskRun& run) {
    std::vector<pid_t> ours;
    const auto log = run.guardianLog();
    for (const auto pid : DeskRun::processesNamed("CorvaneGuardian")) {
        if (log.find("[guardian " + std::to_string(pid) + "]") != std::string::npos) {
            ours.push_back(pid);
        }
    }
    return ours;
}

fs::path freshFolder(const std::string& name) {
    return fs::temp_directory_path() / ("corvane-bench-" + name + "-" + std::to_string(::getpid()));
}

} // namespace

int main(int argc, char** argv) {
    fs::path desk = CORVANE_BENCH_DESK;
    fs::path corvane = CORVANE_BENCH_CORVANE;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs") {
            runs = std::max(1, std::stoi(argv[i + 1]));
        } else {
            (option == "--desk" ? desk : corvane) = argv[i + 1];
        }
    }
    DeskRun other(desk, corvane, freshFolder("other"));
    DeskRun run(desk, corvane, freshFolder("restore"));
    if (!other.startDesk() || !run.startDesk()) {
        std::cerr << "a desk did not start\n";
        return 2;
    }
    auto beside = other.startCorvane();
    if (!eventually([&] { return !watchdogsOf(other).empty(); }, 30s)) {
        std::cerr << "no watchdog on the other desk\n";
        return 2;
    }
    std::vector<double> figures;
    auto app = run.startCorvane();
    for (int i = 0; i < runs; ++i) {
        if (!eventually([&] { return !run.statusItem(app->pid()).is_null(); }, 30s)) {
            std::cerr << "no status item\n";
            return 1;
        }
        if (i == 0) {
            // The front browser window onto the other one.
            run.ctl({"drag", "420", "92", "1900", "312", "--steps", "12", "--hold", "700"});
        }
        if (!eventually([&] { return groupCount(run) == 1; }, 30s)) {
            std::cerr << "no group to keep\n";
            return 1;
        }
        std::this_thread::sleep_for(500ms);
        app->signal(SIGTERM);
        app->wait(30s);
        if (!eventually([&] { return groupCount(run) == 0 && watchdogsOf(run).empty(); }, 30s)) {
            std::cerr << "the quit left a group or a watchdog\n";
            return 1;
        }
        const auto began = std::chrono::steady_clock::now();
        app = run.startCorvane();
        if (!eventually([&] { return groupCount(run) == 1; }, 30s)) {
            std::cerr << "the group did not come back\n";
            return 1;
        }
        figures.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        std::cout << "run " << i + 1 << ": start to restored groups " << figures.back() << " ms\n";
    }
    std::sort(figures.begin(), figures.end());
    std::cout << "start to restored groups (median of " << figures.size()
              << "): " << figures[figures.size() / 2] << " ms\n";
    return 0;
}
