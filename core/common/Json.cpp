/*
 * Codes Uuid in JSON as its string form; a non-string or malformed string throws DecodeError, and
 * encoding writes upper case.
 */
#include "core/common/Json.h"

namespace corvane::core {

using json::DecodeError;
using json::Json;

void decode(const Json& j, Uuid& out) {
    if (!j.is_string()) {
        throw DecodeError("expected a UUID string");
    }
    auto u = Uuid::parse(j.get_ref<const std::string&>());
    if (!u) {
        throw DecodeError("malformed UUID");
    }
    out = *u;
}

Json encode(const Uuid& u) {
    return Json(u.toString());
}

} // namespace corvane::core
