/*
 * Turns a window list into its entries' window numbers, and fetches the on-screen list without
 * desktop elements to apply that to.
 */
#include "support/OnScreenNumbers.h"

#include "platform/cg/WindowList.h"

namespace corvane::test {

std::vector<std::uint32_t> windowNumbers(const std::optional<platform::cf::Array>& list) {
    std::vector<std::uint32_t> numbers;
    if (!list) {
        return numbers;
    }
    for (const auto& entry : *list) {
        numbers.push_back(*entry.find(platform::cg::windowNumberKey)->asUInt32());
    }
    return numbers;
}

std::vector<std::uint32_t> onScreenNumbers() {
    namespace cg = platform::cg;
    return windowNumbers(cg::windowList(cg::listOnScreenOnly | cg::listExcludeDesktopElements, 0));
}

} // namespace corvane::test
