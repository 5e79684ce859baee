/*
 * Implements the dynamic Value and prints element references. type() comes straight from the
 * variant index. Every accessor reads with get_if and answers empty for any other alternative. The
 * numeric accessors convert between integers and reals only where no value is lost. Arrays and
 * dictionaries are held through shared pointers to const, so copies share one container and
 * equality compares contents. The file also holds the rectangle dictionary conversions and the
 * readable form that PrintTo and describe share.
 */
#include "platform/cf/Value.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

namespace platform::ax {

void PrintTo(const ElementRef& element, std::ostream* os) {
    *os << "element(" << static_cast<int>(element.kind) << ", pid " << element.pid << ", " << element.token
        << ')';
}

} // namespace platform::ax

namespace platform::cf {

using corvane::Point;
using corvane::Rect;
using corvane::Size;

// Every Type has a case; "?" is reached only for a number cast into Type from outside its
// enumerators.
std::string_view toString(Type type) {
    switch (type) {
    case Type::null:
        return "null";
    case Type::boolean:
        return "boolean";
    case Type::integer:
        return "integer";
    case Type::real:
        return "real";
    case Type::string:
        return "string";
    case Type::array:
        return "array";
    case Type::dictionary:
        return "dictionary";
    case Type::element:
        return "element";
    case Type::point:
        return "point";
    case Type::size:
        return "size";
    case Type::rect:
        return "rect";
    }
    return "?";
}

Value::Value(Array a) : data_(std::make_shared<const Array>(std::move(a))) {}
Value::Value(Dictionary d) : data_(std::make_shared<const Dictionary>(std::move(d))) {}

// Reordering or inserting a variant alternative without changing Type in step would make this cast
// report the wrong type.
Type Value::type() const {
    // The variant's alternatives are in the order of Type.
    return static_cast<Type>(data_.index());
}

std::optional<bool> Value::asBool() const {
    if (const auto* b = std::get_if<bool>(&data_)) {
        return *b;
    }
    return std::nullopt;
}

// A real counts only when it is finite and whole and lies in int64's range: 3.0 gives 3, while
// 3.5, NaN, infinity and 2^63 give empty.
std::optional<std::int64_t> Value::asInt() const {
    if (const auto* i = std::get_if<std::int64_t>(&data_)) {
        return *i;
    }
    if (const auto* d = std::get_if<double>(&data_)) {
        // 2^63 is the first double beyond int64's range.
        constexpr double limit = 9223372036854775808.0;
        // The lower bound is inclusive because -2^63 is int64's own minimum and converts exactly.
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -limit && *d < limit) {
            return static_cast<std::int64_t>(*d);
        }
    }
    return std::nullopt;
}

namespace {
// std::in_range compares across signedness without conversion: -1 is empty for uint32, and 2^31 is
// empty for int32 but kept for uint32.
template <class T> std::optional<T> narrowed(std::optional<std::int64_t> v) {
    if (!v || !std::in_range<T>(*v)) {
        return std::nullopt;
    }
    return static_cast<T>(*v);
}
} // namespace

std::optional<std::int32_t> Value::asInt32() const {
    return narrowed<std::int32_t>(asInt());
}
std::optional<std::uint32_t> Value::asUInt32() const {
    return narrowed<std::uint32_t>(asInt());
}

// Built on asInt, so the result never exceeds 2^63 - 1; negative integers give empty.
std::optional<std::uint64_t> Value::asUInt64() const {
    auto v = asInt();
    if (!v || *v < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(*v);
}

// An integer above 2^53 may round to the nearest representable double.
std::optional<double> Value::asDouble() const {
    if (const auto* d = std::get_if<double>(&data_)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&data_)) {
        return static_cast<double>(*i);
    }
    return std::nullopt;
}

std::optional<std::string> Value::asString() const {
    if (const auto* s = std::get_if<std::string>(&data_)) {
        return *s;
    }
    return std::nullopt;
}

// Copies of a Value share the same container, so the pointer also stays valid while any copy
// lives.
const Array* Value::asArray() const {
    if (const auto* a = std::get_if<std::shared_ptr<const Array>>(&data_)) {
        return a->get();
    }
    return nullptr;
}

const Dictionary* Value::asDictionary() const {
    if (const auto* d = std::get_if<std::shared_ptr<const Dictionary>>(&data_)) {
        return d->get();
    }
    return nullptr;
}

std::optional<ax::ElementRef> Value::asElement() const {
    if (const auto* e = std::get_if<ax::ElementRef>(&data_)) {
        return *e;
    }
    return std::nullopt;
}

std::optional<Point> Value::asPoint() const {
    if (const auto* p = std::get_if<Point>(&data_)) {
        return *p;
    }
    return std::nullopt;
}

std::optional<Size> Value::asSize() const {
    if (const auto* s = std::get_if<Size>(&data_)) {
        return *s;
    }
    return std::nullopt;
}

std::optional<Rect> Value::asRect() const {
    if (const auto* r = std::get_if<Rect>(&data_)) {
        return *r;
    }
    return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
    const Dictionary* d = asDictionary();
    if (!d) {
        return nullptr;
    }
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

// The index check comes first, so when a is an array b is one too and b.asArray() is not null.
// Integer 1 and real 1.0 differ because their indexes differ.
bool operator==(const Value& a, const Value& b) {
    if (a.data_.index() != b.data_.index()) {
        return false;
    }
    if (const Array* x = a.asArray()) {
        return *x == *b.asArray();
    }
    if (const Dictionary* x = a.asDictionary()) {
        return *x == *b.asDictionary();
    }
    return a.data_ == b.data_;
}

// The four numbers are stored as reals; rectFromDictionary also accepts integer entries through
// asDouble.
Value dictionaryFromRect(const Rect& rect) {
    return Dictionary{
        {"X", rect.origin.x}, {"Y", rect.origin.y}, {"Width", rect.size.width}, {"Height", rect.size.height}};
}

// find answers nullptr for anything that is not a dictionary, so such a value gives empty at the
// first check. Extra keys are ignored.
std::optional<Rect> rectFromDictionary(const Value& value) {
    const Value* x = value.find("X");
    const Value* y = value.find("Y");
    const Value* w = value.find("Width");
    const Value* h = value.find("Height");
    if (!x || !y || !w || !h) {
        return std::nullopt;
    }
    auto xv = x->asDouble(), yv = y->asDouble(), wv = w->asDouble(), hv = h->asDouble();
    if (!xv || !yv || !wv || !hv) {
        return std::nullopt;
    }
    return Rect{*xv, *yv, *wv, *hv};
}

namespace {
// Recurses into arrays and dictionaries, and dictionary entries come out in sorted key order. Each
// case dereferences the accessor matching the switched type, so the optional or pointer is always
// present.
void describeInto(std::ostream& os, const Value& v) {
    switch (v.type()) {
    case Type::null:
        os << "null";
        break;
    case Type::boolean:
        os << (*v.asBool() ? "true" : "false");
        break;
    case Type::integer:
        os << *v.asInt();
        break;
    case Type::real:
        os << *v.asDouble();
        break;
    case Type::string:
        os << '"' << *v.asString() << '"';
        break;
    case Type::array: {
        os << '[';
        bool first = true;
        for (const Value& item : *v.asArray()) {
            os << (first ? "" : ", ");
            first = false;
            describeInto(os, item);
        }
        os << ']';
        break;
    }
    case Type::dictionary: {
        os << '{';
        bool first = true;
        for (const auto& [key, item] : *v.asDictionary()) {
            os << (first ? "" : ", ") << key << ": ";
            first = false;
            describeInto(os, item);
        }
        os << '}';
        break;
    }
    case Type::element:
        ax::PrintTo(*v.asElement(), &os);
        break;
    case Type::point:
        // A point at 1, 2 prints as point(1, 2).
        os << "point(" << v.asPoint()->x << ", " << v.asPoint()->y << ')';
        break;
    case Type::size:
        os << "size(" << v.asSize()->width << ", " << v.asSize()->height << ')';
        break;
    case Type::rect: {
        auto r = *v.asRect();
        os << "rect(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height
           << ')';
        break;
    }
    }
}
} // namespace

void PrintTo(const Value& value, std::ostream* os) {
    describeInto(*os, value);
}

// Produces the same text as PrintTo, collected into a string.
std::string describe(const Value& value) {
    std::ostringstream os;
    describeInto(os, value);
    return os.str();
}

} // namespace platform::cf
