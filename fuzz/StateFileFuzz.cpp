// The state file ("state.json", "leftover.json"): loading never throws, and a loaded state saves and loads
// back equal, window titles left out.
#include "core/common/CorvaneError.h"
#include "core/store/SavedState.h"
#include "fuzz/FuzzSupport.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Scratch scratch;
    const auto loaded = core::SavedState::load(scratch.put("state.json", fuzz::text(data, size)));
    if (!loaded) {
        return 0;
    }
    core::SavedState expected = *loaded;
    for (auto& group : expected.groups) {
        for (auto& tab : group.tabs) {
            tab.title.clear();
        }
    }
    try {
        loaded->save(scratch.file("again.json"));
    } catch (const core::CorvaneError& e) {
        fuzz::broken("state file", std::string("a loaded state cannot be saved: ") + e.what());
    }
    if (core::SavedState::load(scratch.file("again.json")) != expected) {
        fuzz::broken("state file", "a saved state loads back different");
    }
    return 0;
}
