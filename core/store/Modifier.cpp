/*
 * Maps each modifier key to its stored name and back.
 */
#include "core/store/Modifier.h"

#include "core/common/StringEnum.h"

namespace corvane::core {

std::string toString(Modifier m) {
    switch (m) {
    case Modifier::control:
        return "control";
    case Modifier::option:
        return "option";
    case Modifier::command:
        return "command";
    case Modifier::shift:
        return "shift";
    }
    // Reached only by a value outside the four enumerators, which is written as control.
    return "control";
}

std::optional<Modifier> modifierFromString(std::string_view text) {
    return caseNamed(allModifiers, text);
}

} // namespace corvane::core
