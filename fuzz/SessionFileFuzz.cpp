// The session file ("session.json"): loading never throws, and a loaded file saves and loads back as its
// copy with hidden titles.
#include "core/common/CorvaneError.h"
#include "core/store/SessionFile.h"
#include "fuzz/FuzzSupport.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Scratch scratch;
    auto loaded = core::SessionFile::load(scratch.put("session.json", fuzz::text(data, size)));
    if (!loaded) {
        return 0;
    }
    // A fixed salt, so that saving and the expected value hash alike.
    if (!loaded->salt) {
        loaded->salt = std::string(32, '0');
    }
    try {
        loaded->save(scratch.file("again.json"));
    } catch (const core::CorvaneError& e) {
        fuzz::broken("session file", std::string("a loaded session cannot be saved: ") + e.what());
    }
    if (core::SessionFile::load(scratch.file("again.json")) != loaded->hidingTitles()) {
        fuzz::broken("session file", "a saved session loads back different");
    }
    return 0;
}
