// The control commands that act as the user's mouse and keyboard, at a person's pace, and the record of
// what became of each key.
#include "desk/DeskServiceParts.h"

#include "platform/dispatch/Dispatch.h"

#include <chrono>
#include <cmath>

namespace corvane::desk {

using namespace platform::desk;
namespace cg = platform::cg;
namespace sim = platform::sim;

namespace {

cg::EventFlags flagsFrom(const Json& r) {
    const Json& given = member(r, "flags");
    if (given.is_number_unsigned()) {
        return given.get<cg::EventFlags>();
    }
    if (!given.is_array()) {
        throw WireError("\"flags\" is a number or an array of names");
    }
    static const std::map<std::string, cg::EventFlags, std::less<>> names{{"shift", cg::flagShift},
                                                                          {"control", cg::flagControl},
                                                                          {"option", cg::flagOption},
                                                                          {"command", cg::flagCommand},
                                                                          {"capslock", cg::flagCapsLock}};
    cg::EventFlags flags = 0;
    for (const auto& name : given) {
        auto it = name.is_string() ? names.find(name.get<std::string>()) : names.end();
        if (it == names.end()) {
            throw WireError("unknown modifier " + name.dump() +
                            " (shift, control, option, command, capslock)");
        }
        flags |= it->second;
    }
    return flags;
}

// Longest hold or duration of a drag: the desk serves other connections meanwhile, but a typo should not
// park one.
constexpr std::int64_t maxHoldMilliseconds = 60'000;
constexpr std::int64_t maxDragSteps = 1000;
// A person's drag across the screen takes about this long.
constexpr std::int64_t defaultDragMilliseconds = 300;
constexpr std::int64_t maxClickCount = 10;
// The clicks of a multiple click follow each other well inside the double-click interval, as a person's do.
constexpr auto clickSpacing = sim::doubleClickInterval / 5;
// A wheel turns at most this many lines (or a trackpad this many points) in one event.
constexpr double maxScrollDelta = 10'000;

// The button of a request: "left" (the default), "right" or "middle", as its event number.
int buttonAt(const Json& r) {
    if (!r.contains("button")) {
        return 0;
    }
    static const std::map<std::string, int, std::less<>> numbers{{"left", 0}, {"right", 1}, {"middle", 2}};
    auto it = numbers.find(stringAt(r, "button"));
    if (it == numbers.end()) {
        throw WireError("a button is left, right or middle");
    }
    return it->second;
}

double deltaAt(const Json& r, const char* key) {
    const double v = numberAt(r, key);
    if (!(std::abs(v) <= maxScrollDelta)) {
        throw WireError("a scroll delta is at most 10000");
    }
    return v;
}

// Sleeps until `offset` after `start` on the desk's clock; late steps do not push the later ones back.
void sleepUntil(std::uint64_t start, std::chrono::nanoseconds offset) {
    const std::uint64_t deadline = start + static_cast<std::uint64_t>(offset.count());
    const std::uint64_t now = platform::dispatch::uptimeNanos();
    if (deadline > now) {
        platform::dispatch::sleep(std::chrono::nanoseconds(deadline - now));
    }
}

Json fateJson(const sim::KeyFate& fate) {
    Json j{{"type", fate.type == cg::keyDown ? "down" : "up"},
           {"keyCode", fate.keyCode},
           {"flags", fate.flags},
           {"autorepeat", fate.autorepeat},
           {"timestamp", fate.timestamp}};
    if (fate.swallowedBy) {
        j["fate"] = "swallowed";
        j["tap"] = Json{{"pid", fate.swallowedBy->pid}, {"number", fate.swallowedBy->number}};
    } else if (fate.receiver) {
        j["fate"] = "delivered";
        j["application"] = *fate.receiver;
    } else {
        j["fate"] = "unreceived";
    }
    return j;
}

} // namespace

Json DeskService::keyFatesJson(sim::Desktop& d) {
    Json keys = Json::array();
    for (const auto& fate : d.keyFates()) {
        keys.push_back(fateJson(fate));
    }
    return keys;
}

void DeskService::addControlInputHandlers() {
    auto& d = desk_;
    auto& h = handlers_;
    auto at = [](const Json& r) { return pointFromJson(member(r, "point")); };
    h["mouseMove"] = [d, at](Peer&, const Json& r) {
        d->mouseMove(at(r));
        return Json::object();
    };
    h["mouseDown"] = [d, at](Peer&, const Json& r) {
        d->buttonDown(buttonAt(r), at(r));
        return Json::object();
    };
    h["mouseDrag"] = [d, at](Peer&, const Json& r) {
        d->buttonDrag(buttonAt(r), at(r));
        return Json::object();
    };
    h["mouseUp"] = [d, at](Peer&, const Json& r) {
        d->buttonUp(buttonAt(r), at(r));
        return Json::object();
    };
    h["click"] = [d, at](Peer&, const Json& r) {
        const int button = buttonAt(r);
        const auto point = at(r);
        const auto count = boundedAt(r, "count", 1, 1, maxClickCount);
        const std::uint64_t start = platform::dispatch::uptimeNanos();
        for (int click = 1; click <= count; ++click) {
            sleepUntil(start, (click - 1) * clickSpacing);
            d->buttonDown(button, point, click);
            d->buttonUp(button, point, click);
        }
        return Json::object();
    };
    h["drag"] = [d](Peer&, const Json& r) {
        const auto from = pointFromJson(member(r, "from"));
        const auto to = pointFromJson(member(r, "to"));
        const int button = buttonAt(r);
        const auto steps = boundedAt(r, "steps", 10, 1, maxDragSteps);
        const auto hold = boundedAt(r, "holdMs", 0, 0, maxHoldMilliseconds);
        const auto duration = boundedAt(r, "durationMs", defaultDragMilliseconds, 0, maxHoldMilliseconds);
        d->buttonDown(button, from);
        // Paced from the press as delivered: a press held up on a busy desk does not shorten the steps.
        const std::uint64_t start = platform::dispatch::uptimeNanos();
        for (std::int64_t i = 1; i <= steps; ++i) {
            // Step i lands i/steps of the way, i/steps into the duration.
            sleepUntil(start, std::chrono::milliseconds(duration) * i / steps);
            const double f = static_cast<double>(i) / static_cast<double>(steps);
            d->buttonDrag(button, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        }
        if (hold > 0) {
            platform::dispatch::sleep(std::chrono::milliseconds(hold));
        }
        if (!r.contains("release") || boolAt(r, "release")) {
            d->buttonUp(button, to);
        }
        return Json::object();
    };
    h["scroll"] = [d, at](Peer&, const Json& r) {
        d->scroll(at(r), deltaAt(r, "dy"), deltaAt(r, "dx"), r.contains("precise") && boolAt(r, "precise"));
        return Json::object();
    };
    h["flags"] = [d](Peer&, const Json& r) {
        d->setFlags(flagsFrom(r));
        return Json::object();
    };
    h["key"] = [d](Peer&, const Json& r) {
        const auto code = intAt(r, "code");
        const bool down = !r.contains("down") || boolAt(r, "down");
        const bool up = !r.contains("up") || boolAt(r, "up");
        if (down) {
            d->keyDown(code, r.contains("autorepeat") && boolAt(r, "autorepeat"));
        }
        if (up) {
            d->keyUp(code);
        }
        return Json::object();
    };
}

} // namespace corvane::desk
