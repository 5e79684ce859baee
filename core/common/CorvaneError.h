#pragma once

#include <stdexcept>
#include <string>

namespace corvane::core {

// The application's one error: an operation with a reason worth telling throws it.
struct CorvaneError : std::runtime_error {
    explicit CorvaneError(const std::string& text) : std::runtime_error(text) {}
    std::string description() const { return what(); }
};

} // namespace corvane::core
