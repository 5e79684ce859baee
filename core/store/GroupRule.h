#pragma once

#include "core/common/Json.h"

#include <string>

namespace corvane::core {

// One title rule of automatic grouping, stored in the settings.
struct GroupRule {
    std::string bundleID;
    std::string titleContains;
    std::string group;
    friend bool operator==(const GroupRule&, const GroupRule&) = default;
};

// Exactly "bundleID", "titleContains" and "group", all strings and all required.
json::Json encode(const GroupRule& rule);
void decode(const json::Json& j, GroupRule& out);

} // namespace corvane::core
