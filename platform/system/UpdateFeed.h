#pragma once

#include "platform/system/Updater.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The update feed read by the Linux updater: one JSON object naming the newest version and the page that
// offers it, {"version": "1.5.0", "page": "https://…/download"}. Nothing is ever downloaded from it.
namespace platform::updates {

// The offer, or why the feed was refused.
std::variant<UpdateInfo, std::string> parseFeed(std::string_view text);

// Whether dotted version `candidate` ("1.10.2") is newer than `current`, comparing numbers part by part
// (a missing part counts as 0). None when either is not such a version ("dev").
std::optional<bool> isNewerVersion(std::string_view candidate, std::string_view current);

} // namespace platform::updates
