#pragma once

#include "platform/workspace/Preferences.h"

// The system family of the backend: settings read by key and facts about the system
// (platform/workspace/Preferences.h). Every method may be called from any thread.
namespace platform {

class SystemBackend {
public:
    virtual ~SystemBackend() = default;

    virtual std::optional<cf::Value> wsPreference(std::string_view key) = 0;
    virtual std::vector<std::string> wsPreferredLanguages() = 0;
    virtual bool wsReduceMotion() = 0;
    virtual workspace::OSVersion wsOSVersion() = 0;
};

} // namespace platform
