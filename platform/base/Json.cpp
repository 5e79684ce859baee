#include "platform/base/Json.h"

#include <cmath>
#include <limits>

namespace corvane::json {

namespace {

template <class T> T integral(const Json& j) {
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            throw DecodeError("integer out of range");
        }
        return static_cast<T>(v);
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) {
                throw DecodeError("integer out of range");
            }
        } else {
            if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
                throw DecodeError("integer out of range");
            }
        }
        return static_cast<T>(v);
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Limits compared as doubles; the upper bound of 64-bit types is exclusive after rounding.
        if (!std::isfinite(d) || d != std::trunc(d) ||
            d < static_cast<double>(std::numeric_limits<T>::min()) ||
            d >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0) {
            throw DecodeError("expected an integer");
        }
        return static_cast<T>(d);
    }
    throw DecodeError("expected an integer");
}

std::pair<double, double> pair(const Json& j) {
    if (!j.is_array() || j.size() != 2) {
        throw DecodeError("expected an array of two numbers");
    }
    return {decodeAs<double>(j[0]), decodeAs<double>(j[1])};
}

} // namespace

void decode(const Json& j, std::int32_t& out) {
    out = integral<std::int32_t>(j);
}
void decode(const Json& j, std::uint32_t& out) {
    out = integral<std::uint32_t>(j);
}
void decode(const Json& j, std::int64_t& out) {
    out = integral<std::int64_t>(j);
}
void decode(const Json& j, std::uint64_t& out) {
    out = integral<std::uint64_t>(j);
}

void decode(const Json& j, double& out) {
    if (!j.is_number()) {
        throw DecodeError("expected a number");
    }
    out = j.get<double>();
}

void decode(const Json& j, bool& out) {
    if (!j.is_boolean()) {
        throw DecodeError("expected true or false");
    }
    out = j.get<bool>();
}

void decode(const Json& j, std::string& out) {
    if (!j.is_string()) {
        throw DecodeError("expected a string");
    }
    out = j.get<std::string>();
}

void decode(const Json& j, Point& out) {
    auto [x, y] = pair(j);
    out = {x, y};
}

void decode(const Json& j, Size& out) {
    auto [w, h] = pair(j);
    out = {w, h};
}

void decode(const Json& j, Rect& out) {
    if (!j.is_array() || j.size() != 2) {
        throw DecodeError("expected [[x, y], [width, height]]");
    }
    out = Rect{decodeAs<Point>(j[0]), decodeAs<Size>(j[1])};
}

Json encode(Point p) {
    return Json::array({p.x, p.y});
}
Json encode(Size s) {
    return Json::array({s.width, s.height});
}
Json encode(const Rect& r) {
    return Json::array({encode(r.origin), encode(r.size)});
}

const Json& member(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        throw DecodeError("expected an object");
    }
    auto it = object.find(key);
    if (it == object.end()) {
        throw DecodeError("missing key " + std::string(key));
    }
    return *it;
}

Json parse(std::string_view text) {
    // Growing an object copies the members before it, recursively, so a value nested thousands of levels deep
    // would exhaust the stack. Nothing Corvane reads nests more than a few levels: whatever lies at maxDepth
    // or deeper is left out, as no decoder would take it anyway. Keys go with their values, so that no member
    // is left holding a discarded value.
    const auto leaveOutTooDeep = [](int depth, Json::parse_event_t event, Json&) {
        return event == Json::parse_event_t::object_end || event == Json::parse_event_t::array_end ||
               depth < maxDepth;
    };
    try {
        return Json::parse(text.begin(), text.end(), leaveOutTooDeep);
    } catch (const nlohmann::json::exception& e) {
        throw DecodeError(e.what());
    }
}

} // namespace corvane::json
