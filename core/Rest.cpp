/*
 * Maps each rest state to its stored name and back; JSON holds the name as a string, and decoding
 * goes through restFromString, so it accepts only names that toString produces.
 */
#include "core/Rest.h"

namespace corvane::core {

std::string toString(Rest r) {
    switch (r) {
    case Rest::minimized:
        return "minimized";
    case Rest::hidden:
        return "hidden";
    case Rest::fullScreen:
        return "fullScreen";
    }
    // A value outside the listed cases is written as "minimized".
    return "minimized";
}

std::optional<Rest> restFromString(std::string_view text) {
    for (Rest r : allRests) {
        if (toString(r) == text) {
            return r;
        }
    }
    return std::nullopt;
}

json::Json encode(Rest r) {
    return json::Json(toString(r));
}

void decode(const json::Json& j, Rest& out) {
    auto rest = restFromString(json::decodeAs<std::string>(j));
    if (!rest) {
        throw json::DecodeError("unknown rest " + j.dump());
    }
    out = *rest;
}

} // namespace corvane::core
