/*
 * Inline builders for the model's tests. tab derives every field from a window number, and pinned
 * marks such a tab. group wraps tabs in a TabGroup with a fixed id, and windows lists a group's
 * window numbers in tab order.
 */
#pragma once

// Small builders for the core model's tests: tabs named by window number, groups around them.

#include "core/model/TabGroup.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane::core::samples {

inline Tab tab(std::uint32_t window, Size size = {800, 600}, std::optional<Rest> rest = std::nullopt,
               std::optional<Size> minSize = std::nullopt) {
    // For window 3 the first argument is 103, both strings end in 3, and the frame starts at (10,
    // 20).
    Tab t(static_cast<std::int32_t>(100 + window), window, "com.example.app" + std::to_string(window),
          "Window " + std::to_string(window), Rect{{10, 20}, size});
    t.rest = rest;
    t.minSize = minSize;
    return t;
}

inline Tab pinned(std::uint32_t window) {
    Tab t = tab(window);
    t.mark = TabMark{std::nullopt, std::nullopt, true};
    return t;
}

inline TabGroup group(std::vector<Tab> tabs, int active = 0, Point anchor = {10, 20}) {
    return TabGroup(*Uuid::parse("0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9"), std::move(tabs), active, anchor);
}

// Three awake tabs, windows 1, 2, 3.
inline TabGroup abc(int active = 0) {
    return group({tab(1), tab(2), tab(3)}, active);
}

inline std::vector<std::uint32_t> windows(const TabGroup& g) {
    std::vector<std::uint32_t> out;
    for (const auto& t : g.tabs) {
        out.push_back(t.windowID);
    }
    return out;
}

} // namespace corvane::core::samples
