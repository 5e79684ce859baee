/*
 * Maps each tab colour to its stored name and back, and codes it in JSON as that name.
 * tabColorFromString tries allTabColors in order against toString, so parsing accepts exactly the
 * names that toString gives those cases.
 */
#include "core/TabColor.h"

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
    // A value outside the seven cases is written as "red".
    return "red";
}

std::optional<TabColor> tabColorFromString(std::string_view text) {
    for (TabColor c : allTabColors) {
        if (toString(c) == text) {
            return c;
        }
    }
    return std::nullopt;
}

json::Json encode(TabColor c) {
    return json::Json(toString(c));
}

void decode(const json::Json& j, TabColor& out) {
    auto color = tabColorFromString(json::decodeAs<std::string>(j));
    if (!color) {
        throw json::DecodeError("unknown colour " + j.dump());
    }
    out = *color;
}

} // namespace corvane::core
