/*
 * Maps each TabColor to its lowercase name and back, and stores colours in JSON as those names.
 */
#include "core/model/TabColor.h"

#include "core/common/StringEnum.h"

namespace corvane::core {

std::string toString(TabColor c) {
    switch (c) {
    case TabColor::red:
        return "red";
    case TabColor::orange:
        return "orange";
    case TabColor::yellow:
        return "yellow";
    case TabColor::green:
        return "green";
    case TabColor::blue:
        return "blue";
    case TabColor::purple:
        return "purple";
    case TabColor::gray:
        return "gray";
    }
    // A value outside the enumerators falls through the switch and prints as "red".
    return "red";
}

std::optional<TabColor> tabColorFromString(std::string_view text) {
    // Looks the text up among allTabColors through caseNamed.
    return caseNamed(allTabColors, text);
}

json::Json encode(TabColor c) {
    return json::Json(toString(c));
}

void decode(const json::Json& j, TabColor& out) {
    decodeNamed(j, allTabColors, out);
}

} // namespace corvane::core
