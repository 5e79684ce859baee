#pragma once

#include <set>
#include <string>

namespace corvane::core {

// Bundle identifiers whose windows are never grouped and never put back, whatever the user's settings say.
// Deliberately empty: the system applications are excluded through the settings' defaults instead.
inline const std::set<std::string> excludedBundleIDs{};

} // namespace corvane::core
