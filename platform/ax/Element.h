#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace platform {

// A process identifier.
using Pid = std::int32_t;

} // namespace platform

namespace platform::ax {

// What an element stands for.
enum class ElementKind : std::uint8_t { systemWide, application, window, button, other };

// A reference to one accessibility element: a plain value that is copied freely, compared with ==
// and handed between threads. It keeps naming the element after the element is gone; calls on it then
// fail with invalidElement. `token` is the backend's identity of the element within its kind and pid;
// product code never makes one up, it gets references from application(), systemWide() and attributes.
struct ElementRef {
    ElementKind kind = ElementKind::other;
    Pid pid = 0;
    std::uint64_t token = 0;

    friend bool operator==(const ElementRef&, const ElementRef&) = default;
};

// "element(kind, pid, token)", for test failure messages.
void PrintTo(const ElementRef& element, std::ostream* os);

struct ElementRefHash {
    std::size_t operator()(const ElementRef& e) const noexcept {
        return std::hash<std::uint64_t>{}(e.token * 1000003u ^ static_cast<std::uint64_t>(e.pid) << 8 ^
                                          static_cast<std::uint64_t>(e.kind));
    }
};

} // namespace platform::ax
