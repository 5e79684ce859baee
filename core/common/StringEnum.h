#pragma once

#include "core/common/Json.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Enumerations stored by name: the case for a name, and the JSON form (the name; any other string fails).
// Each enumeration supplies its list of cases and a toString found by argument-dependent lookup.
namespace corvane::core {

template <class E, std::size_t N>
std::optional<E> caseNamed(const std::array<E, N>& allCases, std::string_view text) {
    for (E c : allCases) {
        if (toString(c) == text) {
            return c;
        }
    }
    return std::nullopt;
}

template <class E, std::size_t N>
void decodeNamed(const json::Json& j, const std::array<E, N>& allCases, E& out) {
    const auto text = json::decodeAs<std::string>(j);
    const auto c = caseNamed(allCases, text);
    if (!c) {
        throw json::DecodeError("unknown name \"" + text + "\"");
    }
    out = *c;
}

} // namespace corvane::core
