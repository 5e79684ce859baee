#pragma once

#include "platform/ax/Element.h"
#include "platform/base/Geometry.h"

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A dynamic value, the shape of what accessibility attributes and window-server answers hold. Readers
// never assume a type: every accessor answers an empty optional (or nullptr) for a value of another type,
// so a missing key or a value of the wrong type is handled where it is read.
namespace platform::cf {

class Value;
using Array = std::vector<Value>;
// Keys in sorted order; lookups take string_view.
using Dictionary = std::map<std::string, Value, std::less<>>;

enum class Type { null, boolean, integer, real, string, array, dictionary, element, point, size, rect };
std::string_view toString(Type type);

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) Value(I i) : data_(static_cast<std::int64_t>(i)) {}
    template <std::floating_point F> Value(F d) : data_(static_cast<double>(d)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(Array a);
    Value(Dictionary d);
    Value(ax::ElementRef e) : data_(e) {}
    Value(corvane::Point p) : data_(p) {}
    Value(corvane::Size s) : data_(s) {}
    Value(corvane::Rect r) : data_(r) {}

    Type type() const;
    bool isNull() const { return type() == Type::null; }

    std::optional<bool> asBool() const;
    // An integer, or a real that holds a whole number exactly.
    std::optional<std::int64_t> asInt() const;
    // asInt() when it fits the narrower type.
    std::optional<std::int32_t> asInt32() const;
    std::optional<std::uint32_t> asUInt32() const;
    std::optional<std::uint64_t> asUInt64() const;
    // An integer or a real, as a double.
    std::optional<double> asDouble() const;
    std::optional<std::string> asString() const;
    // The held container, or nullptr for a value of another type. Valid while this value lives.
    const Array* asArray() const;
    const Dictionary* asDictionary() const;
    std::optional<ax::ElementRef> asElement() const;
    std::optional<corvane::Point> asPoint() const;
    std::optional<corvane::Size> asSize() const;
    std::optional<corvane::Rect> asRect() const;

    // The value under `key`, or nullptr when this is not a dictionary or has no such key.
    const Value* find(std::string_view key) const;

    friend bool operator==(const Value& a, const Value& b);

private:
    // Containers are shared and immutable, so copying a window list is cheap.
    std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<const Array>,
                 std::shared_ptr<const Dictionary>, ax::ElementRef, corvane::Point, corvane::Size,
                 corvane::Rect>
        data_;
};

// The dictionary form of a rectangle ("X", "Y", "Width", "Height"), as window bounds are given.
Value dictionaryFromRect(const corvane::Rect& rect);
// The rectangle of such a dictionary; empty unless it is a dictionary with all four keys as numbers.
std::optional<corvane::Rect> rectFromDictionary(const Value& value);

// A short readable form for test failure messages (GoogleTest prints values through PrintTo).
std::string describe(const Value& value);
void PrintTo(const Value& value, std::ostream* os);

} // namespace platform::cf
