#pragma once

#include "platform/base/Geometry.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Strict JSON coding on nlohmann/json. Objects keep their keys in the order written (ordered_json).
// A missing required key or a value of the wrong type throws DecodeError and fails the whole value.
// Other types take part by declaring, in their own namespace (found by argument-dependent lookup):
//   Json encode(const T&);          void decode(const Json&, T&);
namespace corvane::json {

using Json = nlohmann::ordered_json;

struct DecodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Integers accept an integral number only (1.0 is accepted, 1.5 and "1" are not) and must fit the type.
void decode(const Json& j, std::int32_t& out);
void decode(const Json& j, std::uint32_t& out);
void decode(const Json& j, std::int64_t& out);
void decode(const Json& j, std::uint64_t& out);
void decode(const Json& j, double& out);
void decode(const Json& j, bool& out);
void decode(const Json& j, std::string& out);
// [x, y], [width, height], [[x, y], [width, height]].
void decode(const Json& j, Point& out);
void decode(const Json& j, Size& out);
void decode(const Json& j, Rect& out);

Json encode(Point p);
Json encode(Size s);
Json encode(const Rect& r);
template <class T>
requires std::is_arithmetic_v<T> Json encode(T v) {
    return Json(v);
}
inline Json encode(const std::string& s) {
    return Json(s);
}

template <class T> T decodeAs(const Json& j) {
    T out{};
    decode(j, out);
    return out;
}

template <class T> std::vector<T> decodeArray(const Json& j) {
    if (!j.is_array()) {
        throw DecodeError("expected an array");
    }
    std::vector<T> out;
    out.reserve(j.size());
    for (const auto& item : j) {
        out.push_back(decodeAs<T>(item));
    }
    return out;
}

template <class T> Json encodeArray(const std::vector<T>& items) {
    Json out = Json::array();
    for (const auto& item : items) {
        out.push_back(encode(item));
    }
    return out;
}

const Json& member(const Json& object, std::string_view key);

// A required member: missing, null for a non-optional, or of the wrong type throws.
template <class T> T required(const Json& object, std::string_view key) {
    const Json& value = member(object, key);
    try {
        return decodeAs<T>(value);
    } catch (const DecodeError& e) {
        throw DecodeError(std::string(key) + ": " + e.what());
    }
}

// An optional member: missing or null is absent; present with the wrong type throws.
template <class T> std::optional<T> optional(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        throw DecodeError("expected an object");
    }
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    try {
        return decodeAs<T>(*it);
    } catch (const DecodeError& e) {
        throw DecodeError(std::string(key) + ": " + e.what());
    }
}

// Writes the member only when the value is present.
template <class T> void putOptional(Json& object, std::string_view key, const std::optional<T>& value) {
    if (value) {
        object[std::string(key)] = encode(*value);
    }
}

// Parses text; malformed text throws DecodeError. Values nested maxDepth levels deep or deeper are left out:
// the arrays and objects at the last level kept are empty.
inline constexpr int maxDepth = 100;
Json parse(std::string_view text);

} // namespace corvane::json
