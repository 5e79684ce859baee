// Settings import: a file is either refused as not a settings document or gives settings whose export
// imports back equal.
#include "core/store/SettingsTransfer.h"
#include "fuzz/FuzzSupport.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const core::Settings current;
    core::Settings imported;
    try {
        imported = core::Settings::imported(fuzz::text(data, size), current);
    } catch (const core::SettingsTransferError&) {
        return 0;
    }
    if (core::Settings::imported(imported.exportData(), current) != imported) {
        fuzz::broken("settings import", "exported settings import back different");
    }
    return 0;
}
