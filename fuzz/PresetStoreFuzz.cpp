// The saved-group store ("presets.json"): loading never throws, and the loaded list saves and loads back
// equal.
#include "core/common/CorvaneError.h"
#include "core/store/PresetStore.h"
#include "fuzz/FuzzSupport.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Scratch scratch;
    // A fixed clock, so both loads see the same time and their results can be compared.
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    // There is no try here: any exception escaping load ends the run as a crash the fuzzer
    // records.
    const auto loaded = core::PresetStore::load(scratch.put("presets.json", fuzz::text(data, size)), now);
    try {
        core::PresetStore::save(loaded, scratch.file("again.json"));
    } catch (const core::CorvaneError& e) {
        fuzz::broken("saved groups", std::string("a loaded list cannot be saved: ") + e.what());
    }
    // Reads back the file just written, so the comparison is with what saving produced.
    if (core::PresetStore::load(scratch.file("again.json"), now) != loaded) {
        fuzz::broken("saved groups", "a saved list loads back different");
    }
    return 0;
}
