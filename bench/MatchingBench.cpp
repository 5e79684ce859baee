// Matching 200 saved tabs to 1,000 live windows of 20 applications: the session's restore (40 groups of 5
// tabs stored by hashed title, from an earlier boot) and a saved group's opening (one group of 200 tabs by
// plain title and document, a few windows new while waiting). A quarter of the tabs find no window, so they
// go through every pass.
#include "core/store/SavedGroupMatching.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using corvane::Rect;
using corvane::Size;
namespace core = corvane::core;

constexpr int appCount = 20;
constexpr int windowsPerApp = 50;
constexpr int savedTabs = 200;
constexpr int tabsPerSessionGroup = 5;
const std::string salt = "3f1c9a0e-5b7d-4e21-9c44-0a8b6d2f7e13";

std::string bundleOf(int app) {
    return "com.example.app" + std::to_string(app);
}

// Titles as applications write them: counters, edit markers, other scripts.
std::string titleOf(int app, int k) {
    switch (k % 4) {
    case 0:
        return "Report " + std::to_string(k) + " — App " + std::to_string(app);
    case 1:
        return "보고서 " + std::to_string(k) + " (" + std::to_string(k % 7) + ")";
    case 2:
        return "• Café notes " + std::to_string(k) + " *";
    default:
        return "Inbox – " + std::to_string(k) + " messages — Edited";
    }
}

std::string documentOf(int app, int k) {
    return "/Users/me/Documents/app" + std::to_string(app) + "/file" + std::to_string(k) + ".txt";
}

std::vector<core::LiveWindow> liveWindows() {
    std::vector<core::LiveWindow> live;
    for (int app = 0; app < appCount; ++app) {
        for (int k = 0; k < windowsPerApp; ++k) {
            live.emplace_back(static_cast<std::uint32_t>(10000 + app * windowsPerApp + k), 600 + app,
                              bundleOf(app), titleOf(app, k), Rect(20.0 * k, 40, 800, 600), app,
                              documentOf(app, k));
        }
    }
    return live;
}

// Tab i is window 3 * i of its application, or (every fourth tab) a window that is gone.
core::SavedTab tabFor(int i, bool withDocument) {
    const int app = i % appCount;
    const int k = (i / appCount) * 3 + 1;
    const bool gone = i % 4 == 3;
    const std::string title = gone ? "Closed " + std::to_string(i) : titleOf(app, k);
    std::optional<std::string> document;
    if (withDocument && i % 4 == 1) {
        document = documentOf(app, k);
    }
    return core::SavedTab(bundleOf(app), title, Rect(20.0 * k, 40, 800, 600), Size(800, 600), 300 + app,
                          static_cast<std::uint32_t>(500 + i), std::nullopt, document);
}

void BM_SessionRestoreMatching(benchmark::State& state) {
    std::vector<core::SavedGroup> saved;
    for (int g = 0; g < savedTabs / tabsPerSessionGroup; ++g) {
        std::vector<core::SavedTab> tabs;
        for (int t = 0; t < tabsPerSessionGroup; ++t) {
            tabs.push_back(tabFor(g * tabsPerSessionGroup + t, false).hidingTitle(salt));
        }
        saved.emplace_back(std::move(tabs), 0);
    }
    const auto live = liveWindows();
    std::size_t restored = 0;
    for (auto _ : state) {
        const auto groups = core::restoreGroups(saved, live, true, {}, salt);
        restored = groups.size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = static_cast<double>(restored);
}
BENCHMARK(BM_SessionRestoreMatching)->Unit(benchmark::kMicrosecond);

void BM_SavedGroupOpeningMatching(benchmark::State& state) {
    std::vector<core::SavedTab> tabs;
    for (int i = 0; i < savedTabs; ++i) {
        tabs.push_back(tabFor(i, true));
    }
    const std::vector<core::SavedGroup> saved{core::SavedGroup(std::move(tabs), 0)};
    const auto live = liveWindows();
    // Windows that appeared while the opener waited.
    std::set<std::uint32_t> loose;
    for (int app = 0; app < appCount; ++app) {
        loose.insert(static_cast<std::uint32_t>(10000 + app * windowsPerApp + windowsPerApp - 1));
    }
    std::size_t found = 0;
    for (auto _ : state) {
        const auto rows = core::matchTabs(saved, live, false, loose, std::nullopt);
        found = static_cast<std::size_t>(std::count_if(rows.front().begin(), rows.front().end(),
                                                       [](const auto& w) { return w.has_value(); }));
        benchmark::DoNotOptimize(rows);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_SavedGroupOpeningMatching)->Unit(benchmark::kMicrosecond);

} // namespace
