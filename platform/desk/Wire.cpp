/*
 * Converts desk values to and from JSON for the wire. toJson tags each value kind that plain JSON
 * cannot tell apart as a one-key object: "d" dictionary, "e" element, and "p", "s", "r" for point,
 * size and rect. valueFromJson reverses the tagging, so every object it reads must carry one of
 * those tags. plainJson writes the same values untagged for readers that want ordinary JSON. The
 * remaining functions encode and decode elements, geometry, events, applications, screens,
 * notifications and launch results, throwing WireError on malformed input, and wrap base64 through
 * OpenSSL's block encoder and decoder.
 */
#include "platform/desk/Wire.h"

#include "platform/desk/Socket.h"

#include <openssl/evp.h>

#include <array>

namespace platform::desk {

using corvane::Point;
using corvane::Rect;
using corvane::Size;

namespace {

double numberIn(const Json& a, std::size_t i) {
    // Checks the container, the index and the kind at once, so numbers() only has to check the
    // count.
    if (!a.is_array() || i >= a.size() || !a[i].is_number()) {
        throw WireError("expected an array of numbers");
    }
    return a[i].get<double>();
}

template <std::size_t N> std::array<double, N> numbers(const Json& a) {
    // Requires exactly N elements: numbers<4> of [1, 2, 3] throws.
    if (!a.is_array() || a.size() != N) {
        throw WireError("expected an array of " + std::to_string(N) + " numbers");
    }
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = numberIn(a, i);
    }
    return out;
}

} // namespace

Json toJson(const cf::Value& value) {
    switch (value.type()) {
    case cf::Type::null:
        return nullptr;
    case cf::Type::boolean:
        return *value.asBool();
    case cf::Type::integer:
        // Integers stay integers, so a reader can tell them from reals.
        return *value.asInt();
    case cf::Type::real:
        return *value.asDouble();
    case cf::Type::string:
        return *value.asString();
    case cf::Type::array: {
        Json a = Json::array();
        for (const auto& v : *value.asArray()) {
            a.push_back(toJson(v));
        }
        return a;
    }
    case cf::Type::dictionary: {
        Json d = Json::object();
        for (const auto& [k, v] : *value.asDictionary()) {
            d[k] = toJson(v);
        }
        // Example: the dictionary {a: 1} becomes {"d": {"a": 1}}, so an untagged object never
        // stands for a dictionary.
        return Json{{"d", std::move(d)}};
    }
    case cf::Type::element:
        return Json{{"e", toJson(*value.asElement())}};
    case cf::Type::point: {
        auto p = *value.asPoint();
        // Geometry goes as bare arrays inside its tag: a point as {"p": [x, y]}, a rect as {"r":
        // [x, y, width, height]}.
        return Json{{"p", {p.x, p.y}}};
    }
    case cf::Type::size: {
        auto s = *value.asSize();
        return Json{{"s", {s.width, s.height}}};
    }
    case cf::Type::rect: {
        auto r = *value.asRect();
        return Json{{"r", {r.origin.x, r.origin.y, r.size.width, r.size.height}}};
    }
    }
    // Reached only for a type value outside the cases above, which encodes as null.
    return nullptr;
}

Json plainJson(const cf::Value& value) {
    switch (value.type()) {
    case cf::Type::array: {
        Json a = Json::array();
        for (const auto& v : *value.asArray()) {
            a.push_back(plainJson(v));
        }
        return a;
    }
    case cf::Type::dictionary: {
        Json d = Json::object();
        for (const auto& [k, v] : *value.asDictionary()) {
            d[k] = plainJson(v);
        }
        return d;
    }
    case cf::Type::element:
        // Elements become [kind, pid, token] and geometry objects with named members, for example
        // a rect as {"x", "y", "width", "height"}.
        return toJson(*value.asElement());
    case cf::Type::point:
        return toJson(*value.asPoint());
    case cf::Type::size:
        return toJson(*value.asSize());
    case cf::Type::rect:
        return toJson(*value.asRect());
    default:
        // Scalars are encoded just as toJson encodes them.
        return toJson(value);
    }
}

cf::Value valueFromJson(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return {};
    case Json::value_t::boolean:
        return j.get<bool>();
    case Json::value_t::number_integer:
        return j.get<std::int64_t>();
    case Json::value_t::number_unsigned:
        // Unsigned numbers are stored as a signed 64-bit integer, the only integer kind cf::Value
        // is built from here.
        return static_cast<std::int64_t>(j.get<std::uint64_t>());
    case Json::value_t::number_float:
        return j.get<double>();
    case Json::value_t::string:
        return j.get<std::string>();
    case Json::value_t::array: {
        cf::Array a;
        a.reserve(j.size());
        for (const auto& v : j) {
            a.push_back(valueFromJson(v));
        }
        return a;
    }
    case Json::value_t::object: {
        // Exactly one key, so {} and any object with two keys are both refused.
        if (j.size() != 1) {
            throw WireError("a tagged value has exactly one key");
        }
        const auto first = j.begin();
        const std::string& tag = first.key();
        const Json& body = first.value();
        if (tag == "d") {
            if (!body.is_object()) {
                throw WireError("a dictionary must be an object");
            }
            cf::Dictionary d;
            for (const auto& [k, v] : body.items()) {
                d.emplace(k, valueFromJson(v));
            }
            return d;
        }
        if (tag == "e") {
            return elementFromJson(body);
        }
        if (tag == "p") {
            auto n = numbers<2>(body);
            return Point{n[0], n[1]};
        }
        if (tag == "s") {
            auto n = numbers<2>(body);
            return Size{n[0], n[1]};
        }
        if (tag == "r") {
            auto n = numbers<4>(body);
            return Rect{n[0], n[1], n[2], n[3]};
        }
        throw WireError("unknown value tag \"" + tag + "\"");
    }
    // Any other JSON kind has no cf::Value counterpart.
    default:
        throw WireError("a value of a kind the desk does not carry");
    }
}

std::optional<Json> objectFromLine(std::string_view line) {
    try {
        // Parsing is bounded by the answer size. A parse WireError and a value that is not an
        // object both yield none.
        Json j = corvane::json::parseWithin(line, maxAnswerBytes);
        if (j.is_object()) {
            return j;
        }
    } catch (const WireError&) {
    }
    return std::nullopt;
}

Json toJson(const ax::ElementRef& element) {
    // The kind goes as its integer, so the order of ElementKind values is part of the wire format.
    return Json::array({static_cast<int>(element.kind), element.pid, element.token});
}

ax::ElementRef elementFromJson(const Json& j) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number_integer() || !j[1].is_number_integer() ||
        !j[2].is_number_integer()) {
        throw WireError("an element is [kind, pid, token]");
    }
    const auto kind = corvane::json::decodeAs<int>(j[0]);
    // Accepts only kinds from zero up to the value of ElementKind::other.
    if (kind < 0 || kind > static_cast<int>(ax::ElementKind::other)) {
        throw WireError("unknown element kind");
    }
    return {static_cast<ax::ElementKind>(kind), corvane::json::decodeAs<Pid>(j[1]),
            corvane::json::decodeAs<std::uint64_t>(j[2])};
}

Json toJson(const Rect& rect) {
    return Json{
        {"x", rect.origin.x}, {"y", rect.origin.y}, {"width", rect.size.width}, {"height", rect.size.height}};
}

Json toJson(Point point) {
    return Json{{"x", point.x}, {"y", point.y}};
}

Json toJson(Size size) {
    return Json{{"width", size.width}, {"height", size.height}};
}

Rect rectFromJson(const Json& j) {
    // Accepts both the bare array form found inside a tag and the named-member object form that
    // toJson(Rect) and plainJson write.
    if (j.is_array()) {
        auto n = numbers<4>(j);
        return Rect{n[0], n[1], n[2], n[3]};
    }
    return Rect{numberAt(j, "x"), numberAt(j, "y"), numberAt(j, "width"), numberAt(j, "height")};
}

Point pointFromJson(const Json& j) {
    if (j.is_array()) {
        auto n = numbers<2>(j);
        return Point{n[0], n[1]};
    }
    return Point{numberAt(j, "x"), numberAt(j, "y")};
}

Size sizeFromJson(const Json& j) {
    if (j.is_array()) {
        auto n = numbers<2>(j);
        return Size{n[0], n[1]};
    }
    return Size{numberAt(j, "width"), numberAt(j, "height")};
}

Json toJson(const cg::Event& event) {
    Json ints = Json::object();
    for (const auto& [field, v] : event.integerFields) {
        // JSON keys are strings, so field numbers go as decimal text; fieldNumber turns them back.
        ints[std::to_string(field)] = v;
    }
    Json reals = Json::object();
    for (const auto& [field, v] : event.doubleFields) {
        reals[std::to_string(field)] = v;
    }
    return Json{{"type", event.type},
                {"location", toJson(event.location)},
                {"flags", event.flags},
                {"timestamp", event.timestamp},
                {"integerFields", ints},
                {"doubleFields", reals},
                {"trailingData", event.trailingData}};
}

namespace {
cg::EventField fieldNumber(const std::string& key) {
    try {
        std::size_t used = 0;
        // stoul throws on text that is not a number or overflows. `used` rejects trailing text
        // such as "12a", and the bound keeps the value within 32 bits.
        const unsigned long n = std::stoul(key, &used);
        if (used == key.size() && n <= UINT32_MAX) {
            return static_cast<cg::EventField>(n);
        }
    } catch (const std::exception&) {
    }
    throw WireError("an event field must be a number");
}
} // namespace

cg::Event eventFromJson(const Json& j) {
    cg::Event e;
    e.type = integerAt<cg::EventType>(j, "type");
    e.location = pointFromJson(member(j, "location"));
    e.flags = uintAt(j, "flags");
    e.timestamp = uintAt(j, "timestamp");
    // The three maps are optional: an absent or non-object member is ignored, but any entry of the
    // wrong kind inside one throws.
    if (auto it = j.find("integerFields"); it != j.end() && it->is_object()) {
        for (const auto& [k, v] : it->items()) {
            if (!v.is_number_integer()) {
                throw WireError("an integer field must be an integer");
            }
            e.integerFields[fieldNumber(k)] = v.get<std::int64_t>();
        }
    }
    if (auto it = j.find("doubleFields"); it != j.end() && it->is_object()) {
        for (const auto& [k, v] : it->items()) {
            if (!v.is_number()) {
                throw WireError("a real field must be a number");
            }
            e.doubleFields[fieldNumber(k)] = v.get<double>();
        }
    }
    if (auto it = j.find("trailingData"); it != j.end() && it->is_array()) {
        for (const auto& b : *it) {
            // Negative integers are not number_unsigned, so only 0 through 255 pass.
            if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255) {
                throw WireError("trailing data are bytes");
            }
            e.trailingData.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
        }
    }
    return e;
}

workspace::ActivationPolicy policyFromString(std::string_view text) {
    // Matched by the same text that toString writes for each of the three policies.
    for (auto p : {workspace::ActivationPolicy::regular, workspace::ActivationPolicy::accessory,
                   workspace::ActivationPolicy::prohibited}) {
        if (workspace::toString(p) == text) {
            return p;
        }
    }
    throw WireError("unknown activation policy \"" + std::string(text) + "\"");
}

Json toJson(const workspace::RunningApplication& app) {
    Json j{{"pid", app.pid},
           {"bundleID", app.bundleID ? Json(*app.bundleID) : Json(nullptr)},
           {"name", app.localizedName},
           {"bundlePath", app.bundlePath ? Json(*app.bundlePath) : Json(nullptr)},
           {"iconName", app.iconName},
           {"policy", workspace::toString(app.activationPolicy)},
           {"active", app.active},
           {"hidden", app.hidden},
           {"terminated", app.terminated}};
    return j;
}

workspace::RunningApplication applicationFromJson(const Json& j) {
    workspace::RunningApplication a;
    a.pid = integerAt<Pid>(j, "pid");
    a.bundleID = corvane::json::optional<std::string>(j, "bundleID");
    a.localizedName = stringAt(j, "name");
    a.bundlePath = corvane::json::optional<std::string>(j, "bundlePath");
    // iconName falls back to the empty string when the optional read yields none.
    a.iconName = corvane::json::optional<std::string>(j, "iconName").value_or("");
    a.activationPolicy = policyFromString(stringAt(j, "policy"));
    a.active = boolAt(j, "active");
    a.hidden = boolAt(j, "hidden");
    a.terminated = boolAt(j, "terminated");
    return a;
}

Json toJson(const workspace::Screen& screen) {
    return Json{{"frame", toJson(screen.frame)},
                {"visibleFrame", toJson(screen.visibleFrame)},
                {"number", screen.number},
                {"name", screen.localizedName},
                {"scale", screen.backingScaleFactor}};
}

workspace::Screen screenFromJson(const Json& j) {
    return {rectFromJson(member(j, "frame")), rectFromJson(member(j, "visibleFrame")),
            integerAt<std::uint32_t>(j, "number"), stringAt(j, "name"), numberAt(j, "scale")};
}

workspace::Notification notificationFromString(std::string_view text) {
    using N = workspace::Notification;
    // Only the names listed here can be decoded; any other text throws.
    for (N n : {N::didLaunchApplication, N::didTerminateApplication, N::didActivateApplication,
                N::didHideApplication, N::didUnhideApplication, N::activeSpaceDidChange, N::willPowerOff,
                N::didWake, N::screensDidWake, N::sessionDidResignActive, N::sessionDidBecomeActive,
                N::screenParametersDidChange}) {
        if (workspace::toString(n) == text) {
            return n;
        }
    }
    throw WireError("unknown notification \"" + std::string(text) + "\"");
}

Json toJson(const workspace::NotificationInfo& info) {
    return Json{{"name", workspace::toString(info.name)},
                {"application", info.application ? toJson(*info.application) : Json(nullptr)}};
}

workspace::NotificationInfo notificationInfoFromJson(const Json& j) {
    workspace::NotificationInfo info;
    info.name = notificationFromString(stringAt(j, "name"));
    // An absent or null application leaves it unset.
    if (auto it = j.find("application"); it != j.end() && !it->is_null()) {
        info.application = applicationFromJson(*it);
    }
    return info;
}

Json toJson(const workspace::LaunchResult& result) {
    return Json{{"application", result.application ? toJson(*result.application) : Json(nullptr)},
                {"error", result.error ? Json(*result.error) : Json(nullptr)}};
}

workspace::LaunchResult launchResultFromJson(const Json& j) {
    workspace::LaunchResult r;
    if (auto it = j.find("application"); it != j.end() && !it->is_null()) {
        r.application = applicationFromJson(*it);
    }
    r.error = corvane::json::optional<std::string>(j, "error");
    return r;
}

std::string toBase64(const std::uint8_t* data, std::size_t size) {
    // Four characters per three bytes, rounded up: 5 bytes need 8 characters.
    std::string text(4 * ((size + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, int(size));
    // Keeps only what the encoder reports writing; a negative count leaves the string empty.
    text.resize(std::size_t(std::max(written, 0)));
    return text;
}

std::vector<std::uint8_t> fromBase64(std::string_view text) {
    // Only padded base64 is accepted: its length must be a multiple of 4.
    if (text.size() % 4 != 0) {
        throw WireError("base64 text of a wrong length");
    }
    // Three bytes per four characters: 8 characters give room for 6.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int decoded =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (decoded < 0) {
        throw WireError("text that is not base64");
    }
    // The decoder counts the padding as zero bytes.
    std::size_t padding = 0;
    // At most two trailing '=' count. Example: 8 characters ending in "==" decode to 6 bytes,
    // trimmed to 4.
    for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) {
        ++padding;
    }
    bytes.resize(std::size_t(decoded) - padding);
    return bytes;
}

} // namespace platform::desk
