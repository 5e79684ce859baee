#pragma once

#include "platform/desk/Wire.h"

#include <cmath>

// Inputs that reach faults of the desk already known and handled apart, left out so that the fuzz programs
// of the desk look for new ones.
namespace corvane::fuzz {

// A real number far outside every integer type: the desk's integer reads convert it without a range check.
inline bool holdsHugeReal(const platform::desk::Json& j) {
    if (j.is_number_float()) {
        return !(std::fabs(j.get<double>()) < 9.0e18);
    }
    if (!j.is_structured()) {
        return false;
    }
    for (const auto& item : j) {
        if (holdsHugeReal(item)) {
            return true;
        }
    }
    return false;
}

} // namespace corvane::fuzz
