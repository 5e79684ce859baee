#pragma once

#include "platform/appkit/Image.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace corvane::app {

// The icons and localized names of applications by process, shared by the strips, the window pickers and
// the tab finder. Main thread only; the engine forgets a process when its application ends.
class AppInfoCache {
public:
    // A process without an icon gets no entry and is asked again next time.
    std::optional<platform::appkit::Image> icon(std::int32_t pid);
    // A process without an application or name keeps the empty name.
    std::string name(std::int32_t pid);
    void forget(std::int32_t pid);

private:
    std::map<std::int32_t, platform::appkit::Image> icons_;
    std::map<std::int32_t, std::string> names_;
};

} // namespace corvane::app
