/*
 * Converts activate modes to their stored names and back; parsing compares the text against the
 * name of each mode in allActivateModes.
 */
#include "ax/ActivateMode.h"

namespace corvane::ax {

std::string toString(ActivateMode mode) {
    switch (mode) {
    case ActivateMode::none:
        return "none";
    case ActivateMode::ns:
        return "ns";
    case ActivateMode::axFront:
        return "axFront";
    }
    // Reached only by a value outside the enumerators, which then reads as none.
    return "none";
}

std::optional<ActivateMode> activateModeFromString(std::string_view text) {
    for (ActivateMode mode : allActivateModes) {
        if (toString(mode) == text) {
            return mode;
        }
    }
    return std::nullopt;
}

} // namespace corvane::ax
