/*
 * Stores Split through the shared encodeSplit and reads it back field by field.
 */
#include "core/model/Split.h"

namespace corvane::core {

json::Json encode(const Split& split) {
    return encodeSplit(split);
}

void decode(const json::Json& j, Split& out) {
    Split split;
    // right and size must be present. Missing optional fields stay absent, which the struct reads
    // as one half, the active tab and side by side.
    split.right = json::required<std::uint32_t>(j, "right");
    split.size = json::required<Size>(j, "size");
    split.ratio = json::optional<double>(j, "ratio");
    split.left = json::optional<std::uint32_t>(j, "left");
    split.rows = json::optional<bool>(j, "rows");
    out = split;
}

} // namespace corvane::core
