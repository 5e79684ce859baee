/*
 * Converts a title rule to and from a JSON object with three string fields.
 */
#include "core/store/GroupRule.h"

namespace corvane::core {

json::Json encode(const GroupRule& rule) {
    json::Json out = json::Json::object();
    out["bundleID"] = rule.bundleID;
    out["titleContains"] = rule.titleContains;
    out["group"] = rule.group;
    return out;
}

void decode(const json::Json& j, GroupRule& out) {
    // A fresh rule is built and assigned, so out keeps nothing of its former value.
    out = GroupRule{json::required<std::string>(j, "bundleID"),
                    json::required<std::string>(j, "titleContains"), json::required<std::string>(j, "group")};
}

} // namespace corvane::core
