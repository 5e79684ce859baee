// The system family of the desk client: settings and facts about the system, as requests to the desk.
#include "platform/desk/DeskClientParts.h"

namespace platform::desk {

std::optional<cf::Value> DeskClient::wsPreference(std::string_view key) {
    const Json answer = call("wsPreference", {{"key", key}});
    if (!boolAt(answer, "set")) {
        return std::nullopt;
    }
    return valueFromJson(member(answer, "value"));
}

std::vector<std::string> DeskClient::wsPreferredLanguages() {
    return corvane::json::decodeArray<std::string>(member(call("wsPreferredLanguages"), "languages"));
}

bool DeskClient::wsReduceMotion() {
    return boolAt(call("wsReduceMotion"), "on");
}

workspace::OSVersion DeskClient::wsOSVersion() {
    const Json answer = call("wsOSVersion");
    return {integerAt<int>(answer, "major"), integerAt<int>(answer, "minor"),
            integerAt<int>(answer, "patch")};
}

} // namespace platform::desk
