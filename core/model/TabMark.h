#pragma once

#include "core/common/Json.h"
#include "core/model/TabColor.h"

#include <cstddef>
#include <optional>
#include <string>

namespace corvane::core {

// The user's name, colour and pin for a tab. Every stored mark has passed through tidy().
struct TabMark {
    std::optional<std::string> name;
    std::optional<TabColor> color;
    std::optional<bool> pinned;

    // The longest name kept, in user-perceived characters.
    static constexpr std::size_t nameLimit = 200;

    // The normalised mark: the name on one line, trimmed and cut to nameLimit, pinned true or absent;
    // nothing when no name, colour or pin is left.
    static std::optional<TabMark> tidy(const TabMark& mark);

    friend bool operator==(const TabMark&, const TabMark&) = default;
};

// "name", "color", "pinned", each only when present; missing or null reads as absent.
json::Json encode(const TabMark& mark);
void decode(const json::Json& j, TabMark& out);

} // namespace corvane::core
