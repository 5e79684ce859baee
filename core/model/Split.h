#pragma once

#include "core/common/Json.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <optional>

namespace corvane::core {

// The split view of two tabs of a group. The panes are named by window number, so moving tabs keeps it.
struct Split {
    // The right (or lower) pane's window.
    std::uint32_t right = 0;
    // The whole split frame, both panes together.
    Size size;
    // The left pane's share along the split axis; absent means one half.
    std::optional<double> ratio;
    // The left (or upper) pane's window; absent means the group's active tab.
    std::optional<std::uint32_t> left;
    // True: stacked, left pane above; false or absent: side by side.
    std::optional<bool> rows;

    Split() = default;
    // Left first, although the stored order starts with right.
    Split(std::optional<std::uint32_t> left, std::uint32_t right, Size size, std::optional<double> ratio = {},
          std::optional<bool> rows = {})
        : right(right), size(size), ratio(ratio), left(left), rows(rows) {}

    bool stacked() const { return rows == true; }

    friend bool operator==(const Split&, const Split&) = default;
};

// The stored form of a split view, whether its panes are named by window number (Split) or by tab index
// (SavedSplit): "right", "size", then "ratio", "left", "rows" when present.
template <class AnySplit> json::Json encodeSplit(const AnySplit& split) {
    json::Json j = json::Json::object();
    j["right"] = split.right;
    j["size"] = json::encode(split.size);
    json::putOptional(j, "ratio", split.ratio);
    json::putOptional(j, "left", split.left);
    json::putOptional(j, "rows", split.rows);
    return j;
}

json::Json encode(const Split& split);
void decode(const json::Json& j, Split& out);

} // namespace corvane::core
