#pragma once

#include "core/common/Uuid.h"
#include "platform/base/Json.h"

// The strict JSON coding of the base library, with the core's own values taking part.
namespace corvane::core {

// Upper- or lower-case 36-character form.
void decode(const json::Json& j, Uuid& out);
json::Json encode(const Uuid& u);

} // namespace corvane::core
