#pragma once

#include "platform/cf/Value.h"
#include "platform/cg/WindowList.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <variant>

// Window-server functions that are not part of the public interface and are found by name at run time,
// like a symbol lookup: a name may be missing, so callers try the names of a pair in order
// ("CGSMainConnectionID", else "SLSMainConnectionID") and keep the first they find.
namespace platform::cg {

using ConnectionId = std::int32_t;

// "…MainConnectionID": the process's connection to the window server.
using MainConnectionIDFunction = std::function<ConnectionId()>;
// "…CopyManagedDisplaySpaces": an array with one dictionary per display: "Display Identifier" (string),
// "Spaces" (array of dictionaries with "id64"), "Current Space" (dictionary with "id64").
using CopyManagedDisplaySpacesFunction = std::function<std::optional<cf::Value>(ConnectionId)>;
// "…CopySpacesForWindows": (connection, selector, array of window numbers) -> array of Space identifiers.
using CopySpacesForWindowsFunction =
    std::function<std::optional<cf::Value>(ConnectionId, std::int32_t selector, const cf::Value& windows)>;
// "…MoveWindow": moves a window of this process by number, from any thread; 0 on success.
using MoveWindowFunction = std::function<std::int32_t(ConnectionId, WindowNumber, corvane::Point)>;

using PrivateFunction = std::variant<MainConnectionIDFunction, CopyManagedDisplaySpacesFunction,
                                     CopySpacesForWindowsFunction, MoveWindowFunction>;

// The function registered under `name`, or nothing when the window server offers no such name.
std::optional<PrivateFunction> lookupPrivateFunction(std::string_view name);

// The function under `name` when it has the expected shape F.
template <class F> std::optional<F> lookupPrivateFunctionAs(std::string_view name) {
    auto found = lookupPrivateFunction(name);
    if (!found) {
        return std::nullopt;
    }
    if (auto* f = std::get_if<F>(&*found)) {
        return *f;
    }
    return std::nullopt;
}

} // namespace platform::cg
