// The system requests of desk clients: settings and facts about the system.
#include "desk/DeskServiceParts.h"

namespace corvane::desk {

// Registers the system ops. These only read settings and facts from the desk and need no session.
void DeskService::addSystemHandlers() {
    auto& d = desk_;
    auto& h = handlers_;
    h["wsPreference"] = [d](Peer&, const Json& r) {
        auto v = d->wsPreference(stringAt(r, "key"));
        // `set` separates an absent preference from a present one, because `value` alone is
        // produced by `optionalValue` for both cases.
        return Json{{"set", v.has_value()}, {"value", optionalValue(v)}};
    };
    h["wsPreferredLanguages"] = [d](Peer&, const Json&) {
        return Json{{"languages", d->wsPreferredLanguages()}};
    };
    h["wsReduceMotion"] = [d](Peer&, const Json&) { return Json{{"on", d->wsReduceMotion()}}; };
    // The version is answered as three separate numbers.
    h["wsOSVersion"] = [d](Peer&, const Json&) {
        auto v = d->wsOSVersion();
        return Json{{"major", v.major}, {"minor", v.minor}, {"patch", v.patch}};
    };
}

} // namespace corvane::desk
