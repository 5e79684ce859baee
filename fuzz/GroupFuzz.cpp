// The group JSON forms: a live group (as the state file holds it) and a saved group (as the session file
// and the saved-group store hold them). Each decodes or throws DecodeError, encodes and decodes back equal,
// and its load-time check gives a group that the check keeps as it is.
#include "core/store/SavedGroup.h"
#include "core/store/SavedState.h"
#include "fuzz/FuzzSupport.h"

using namespace corvane;

namespace {

template <class Group> void check(const json::Json& document, const char* form) {
    Group group;
    try {
        group = json::decodeAs<Group>(document);
    } catch (const json::DecodeError&) {
        return;
    }
    std::string text;
    try {
        text = core::encode(group).dump();
    } catch (const json::Json::exception& e) {
        fuzz::broken(form, std::string("a decoded group cannot be written: ") + e.what());
    }
    if (json::decodeAs<Group>(json::parse(text)) != group) {
        fuzz::broken(form, "an encoded group decodes back different");
    }
    if (const auto repaired = core::sanitized(group); repaired && core::sanitized(*repaired) != repaired) {
        fuzz::broken(form, "a checked group changes when checked again");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    json::Json document;
    try {
        document = json::parse(fuzz::text(data, size));
    } catch (const json::DecodeError&) {
        return 0;
    }
    check<core::TabGroup>(document, "group");
    check<core::SavedGroup>(document, "saved group");
    return 0;
}
