#pragma once

#include <string>

namespace corvane::core {

// A request that changes a split view: stack or unstack the panes, exchange them, or centre the view.
struct SplitOption {
    enum class Kind { rows, swap, center };

    Kind kind = Kind::swap;
    // Only meaningful for `rows`: true stacks the panes, false puts them side by side.
    bool stacked = false;

    static SplitOption rows(bool stacked) { return {Kind::rows, stacked}; }
    static SplitOption swap() { return {Kind::swap, false}; }
    static SplitOption center() { return {Kind::center, false}; }

    // Two `rows` requests are equal when their Booleans are; the other cases carry nothing.
    friend bool operator==(const SplitOption& a, const SplitOption& b) {
        return a.kind == b.kind && (a.kind != Kind::rows || a.stacked == b.stacked);
    }
};

// As a log prints it: "rows(true)", "rows(false)", "swap", "center".
inline std::string toString(const SplitOption& option) {
    switch (option.kind) {
    case SplitOption::Kind::rows:
        return option.stacked ? "rows(true)" : "rows(false)";
    case SplitOption::Kind::swap:
        return "swap";
    case SplitOption::Kind::center:
        break;
    }
    return "center";
}

} // namespace corvane::core
