/*
 * Converts Rest to and from its stored name, both as plain strings and as JSON, with one name per
 * enumerator.
 */
#include "core/model/Rest.h"

#include "core/common/StringEnum.h"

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
    // Reached only for a value outside the enumerators.
    return "minimized";
}

std::optional<Rest> restFromString(std::string_view text) {
    return caseNamed(allRests, text);
}

json::Json encode(Rest r) {
    return json::Json(toString(r));
}

void decode(const json::Json& j, Rest& out) {
    decodeNamed(j, allRests, out);
}

} // namespace corvane::core
