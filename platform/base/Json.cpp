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

namespace {

// The library's own tree builder, refusing a value nested deeper than maxDepth before it goes deeper.
class LimitedTree {
public:
    explicit LimitedTree(Json& root) : tree_(root) {}

    bool null() { return tree_.null(); }
    bool boolean(bool v) { return tree_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return tree_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return tree_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        return tree_.number_float(v, text);
    }
    bool string(Json::string_t& v) { return tree_.string(v); }
    bool binary(Json::binary_t& v) { return tree_.binary(v); }
    bool start_object(std::size_t n) { return deeper() && tree_.start_object(n); }
    bool key(Json::string_t& v) { return tree_.key(v); }
    bool end_object() {
        --depth_;
        return tree_.end_object();
    }
    bool start_array(std::size_t n) { return deeper() && tree_.start_array(n); }
    bool end_array() {
        --depth_;
        return tree_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        return tree_.parse_error(at, token, e);
    }

private:
    bool deeper() {
        if (++depth_ > maxDepth) {
            throw DecodeError("nested deeper than " + std::to_string(maxDepth) + " levels");
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> tree_;
    std::size_t depth_ = 0;
};

} // namespace

Json parse(std::string_view text) {
    // Growing an object copies the members before it, recursively, so a value nested thousands of levels deep
    // would exhaust the stack. Nothing Corvane reads nests more than a few levels: whatever lies at keptDepth
    // or deeper is left out, as no decoder would take it anyway. Keys go with their values, so that no member
    // is left holding a discarded value.
    const auto leaveOutTooDeep = [](int depth, Json::parse_event_t event, Json&) {
        return event == Json::parse_event_t::object_end || event == Json::parse_event_t::array_end ||
               depth < keptDepth;
    };
    try {
        return Json::parse(text.begin(), text.end(), leaveOutTooDeep);
    } catch (const nlohmann::json::exception& e) {
        throw DecodeError(e.what());
    }
}

Json parseWithin(std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes) {
        throw DecodeError("longer than " + std::to_string(maxBytes) + " bytes");
    }
    Json out;
    LimitedTree tree(out);
    try {
        Json::sax_parse(text.begin(), text.end(), &tree);
    } catch (const nlohmann::json::exception& e) {
        throw DecodeError(e.what());
    }
    return out;
}

} // namespace corvane::json
