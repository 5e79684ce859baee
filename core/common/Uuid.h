#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::core {

// A random (version 4) UUID, written in the upper-case 36-character form.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    static Uuid random();
    // Accepts either case; anything but the 8-4-4-4-12 hexadecimal form gives nothing.
    static std::optional<Uuid> parse(std::string_view text);
    std::string toString() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

} // namespace corvane::core

template <> struct std::hash<corvane::core::Uuid> {
    std::size_t operator()(const corvane::core::Uuid& u) const noexcept;
};
