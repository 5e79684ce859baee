// The settings file ("settings.json") as the store reads it: the store always starts, and the settings it
// starts with save and load back equal.
#include "core/store/SettingsStore.h"
#include "fuzz/FuzzSupport.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Scratch scratch;
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    const core::SettingsStore store(scratch.put("settings.json", fuzz::text(data, size)), now);
    const core::Settings loaded = store.settings();

    core::SettingsStore writer(scratch.file("again.json"), now);
    writer.update([&](core::Settings& settings) { settings = loaded; });
    if (core::SettingsStore(scratch.file("again.json"), now).settings() != loaded) {
        fuzz::broken("settings file", "saved settings load back different");
    }
    return 0;
}
