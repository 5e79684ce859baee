#pragma once

#include "platform/desk/Socket.h"
#include "platform/desk/Wire.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::desk {

// One request on a request connection and its answer: the request line with its raw bytes, then the answer
// line and the raw bytes it announces (into `answerBytes`, dropped when it is null). nullopt when the
// connection ended or the answer cannot be read to its end, with the reason in `why`; WireError for an
// answer that is not a JSON object. The answer's "ok" is left to the caller.
std::optional<Json> exchangeOn(LineSocket& socket, const Json& request, std::span<const std::uint8_t> bytes,
                               std::vector<std::uint8_t>* answerBytes, std::string& why);

} // namespace platform::desk
