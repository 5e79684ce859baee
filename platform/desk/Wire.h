#pragma once

#include "platform/Backend.h"
#include "platform/base/Json.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The desk's wire form: one JSON object per line. Values of the platform layer map to JSON so that a value
// read through the desk equals the one read in process: integers stay integers and reals stay reals, and the
// kinds JSON lacks are objects with one tag key ({"p": [x, y]}, {"s": [w, h]}, {"r": [x, y, w, h]},
// {"e": [kind, pid, token]}, {"d": {...}} for a dictionary).
namespace platform::desk {

using Json = nlohmann::ordered_json;

// The member of a request or answer line announcing how many raw bytes follow the line at once
// (platform/desk/Socket.h): the pixels of own windows' images.
inline constexpr const char* bytesKey = "bytes";

// A request or answer that does not have the expected shape: the strict JSON reading's own error.
using WireError = corvane::json::DecodeError;

Json toJson(const cf::Value& value);
cf::Value valueFromJson(const Json& j);

// A value as plain JSON for people and scripts: dictionaries as objects, rectangles, points and sizes as
// objects with named members, elements as [kind, pid, token]. It does not read back.
Json plainJson(const cf::Value& value);

// A line received from the other end as a JSON object, read within the limits of platform/base/Json.h;
// nullopt for anything else.
std::optional<Json> objectFromLine(std::string_view line);

Json toJson(const ax::ElementRef& element);
ax::ElementRef elementFromJson(const Json& j);

// Rectangles, points and sizes as objects ({"x", "y", "width", "height"}), readable from the shell.
Json toJson(const corvane::Rect& rect);
Json toJson(corvane::Point point);
Json toJson(corvane::Size size);
// Also accepts [x, y, w, h] / [x, y] / [w, h].
corvane::Rect rectFromJson(const Json& j);
corvane::Point pointFromJson(const Json& j);
corvane::Size sizeFromJson(const Json& j);

Json toJson(const cg::Event& event);
cg::Event eventFromJson(const Json& j);

Json toJson(const workspace::RunningApplication& app);
workspace::RunningApplication applicationFromJson(const Json& j);
workspace::ActivationPolicy policyFromString(std::string_view text);

Json toJson(const workspace::Screen& screen);
workspace::Screen screenFromJson(const Json& j);

workspace::Notification notificationFromString(std::string_view text);
Json toJson(const workspace::NotificationInfo& info);
workspace::NotificationInfo notificationInfoFromJson(const Json& j);

Json toJson(const workspace::LaunchResult& result);
workspace::LaunchResult launchResultFromJson(const Json& j);

// Bytes as base64 text (images of own windows), and back; WireError for text that is not base64.
std::string toBase64(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> fromBase64(std::string_view text);

// The member `key` of an object; WireError when it is missing.
using corvane::json::member;
// Typed reads of a member (platform/base/Json.h); WireError for a missing member or a value of another type.
inline std::string stringAt(const Json& j, std::string_view key) {
    return corvane::json::required<std::string>(j, key);
}
inline std::int64_t intAt(const Json& j, std::string_view key) {
    return corvane::json::required<std::int64_t>(j, key);
}
inline std::uint64_t uintAt(const Json& j, std::string_view key) {
    return corvane::json::required<std::uint64_t>(j, key);
}
// A member of an integer type, refused when out of the type's range.
template <class T> T integerAt(const Json& j, std::string_view key) {
    return corvane::json::required<T>(j, key);
}
inline double numberAt(const Json& j, std::string_view key) {
    return corvane::json::required<double>(j, key);
}
inline bool boolAt(const Json& j, std::string_view key) {
    return corvane::json::required<bool>(j, key);
}

} // namespace platform::desk
