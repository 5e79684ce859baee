#pragma once

#include "core/model/GroupSizes.h"
#include "core/model/TabGroup.h"
#include "platform/base/Geometry.h"

#include <optional>
#include <ostream>
#include <vector>

namespace corvane::core {

// One step of a tab switch.
struct Step {
    enum class Kind {
        // Give the window of the tab at `index` the size `size`.
        size,
        // Raise the window of the tab at `index`.
        raise,
        // Wait until the window server shows the frames asked for by the steps before.
        sync,
    };

    Kind kind = Kind::sync;
    int index = 0;
    Size size;

    static Step resize(int index, Size size) { return {Kind::size, index, size}; }
    static Step raise(int index) { return {Kind::raise, index, {}}; }
    static Step sync() { return {Kind::sync, 0, {}}; }

    // Same case with equal index and size; what a case does not carry is not compared.
    friend bool operator==(const Step& a, const Step& b);
};

std::ostream& operator<<(std::ostream& os, const Step& step);

// The ordered steps that make the tab at `target` the shown one: the other tabs shrink before the switch
// and grow after it; the old and the new window meet at the smaller of their frames (never below their own
// minimums), the new one is raised there, then both take their final sizes. `shownCap` and `newCap` cap
// the sizes before and after the switch. Empty when the target is already shown or out of range; an
// active index out of range counts as its nearest tab.
std::vector<Step> switchPlan(const TabGroup& group, int target, HiddenMode mode, std::optional<Size> shownCap,
                             std::optional<Size> newCap);

} // namespace corvane::core
