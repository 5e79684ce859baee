#pragma once

#include "core/common/CorvaneError.h"

#include <functional>
#include <string>

namespace corvane::test {

// The description of the CorvaneError the call throws; empty when it throws none.
inline std::string refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const core::CorvaneError& error) {
        return error.description();
    }
    return "";
}

} // namespace corvane::test
