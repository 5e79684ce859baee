#include "Corvane/watch/SpaceSwitch.h"

#include "core/decide/SpaceSwipe.h"
#include "platform/Backend.h"
#include "platform/cg/DockSwipe.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace corvane::app {

namespace cf = platform::cf;
namespace cg = platform::cg;
using namespace std::chrono_literals;

namespace {

constexpr auto spacePollInterval = 2ms;
constexpr std::int32_t spacesForWindowsSelector = 7;
constexpr std::string_view swipeDirectionPreference = "com.apple.swipescrolldirection";

namespace swipe = cg::dockSwipe;

constexpr double swipeProgress = 0.000016;
constexpr double oldSwipeVelocityPerStep = 2000.0;
constexpr double newSwipeEndVelocity = 9999.0;

// The private window-server functions, looked up once for the installed backend: the first name of each
// pair that the window server offers wins, and a pair with neither stays empty.
struct SpaceFunctions {
    std::optional<cg::MainConnectionIDFunction> mainConnectionID;
    std::optional<cg::CopyManagedDisplaySpacesFunction> copyManagedDisplaySpaces;
    std::optional<cg::CopySpacesForWindowsFunction> copySpacesForWindows;
    bool macOS27 = false;
};

template <class F> std::optional<F> firstOf(std::string_view name, std::string_view fallback) {
    if (auto f = cg::lookupPrivateFunctionAs<F>(name)) {
        return f;
    }
    return cg::lookupPrivateFunctionAs<F>(fallback);
}

const SpaceFunctions& spaceFunctions() {
    // Keyed by the window server so that a process that installs another desktop (tests) looks up afresh.
    static std::mutex lock;
    static std::weak_ptr<platform::WindowServerBackend> lookedUpFor;
    static std::shared_ptr<const SpaceFunctions> functions;
    std::lock_guard guard(lock);
    const auto backend = platform::installed().windowServer;
    if (!functions || lookedUpFor.lock() != backend) {
        auto found = std::make_shared<SpaceFunctions>();
        found->mainConnectionID =
            firstOf<cg::MainConnectionIDFunction>("CGSMainConnectionID", "SLSMainConnectionID");
        found->copyManagedDisplaySpaces = firstOf<cg::CopyManagedDisplaySpacesFunction>(
            "CGSCopyManagedDisplaySpaces", "SLSCopyManagedDisplaySpaces");
        found->copySpacesForWindows =
            firstOf<cg::CopySpacesForWindowsFunction>("CGSCopySpacesForWindows", "SLSCopySpacesForWindows");
        found->macOS27 = platform::workspace::osVersion().major >= swipe::rawRecordMajorVersion;
        functions = found;
        lookedUpFor = backend;
    }
    return *functions;
}

std::optional<std::uint64_t> id64(const cf::Value* dictionary) {
    const auto* id = dictionary ? dictionary->find("id64") : nullptr;
    return id ? id->asUInt64() : std::nullopt;
}

DisplaySpaces displayFrom(const cf::Value& entry) {
    DisplaySpaces display;
    if (const auto* identifier = entry.find("Display Identifier")) {
        display.identifier = identifier->asString().value_or("");
    }
    const auto* spaces = entry.find("Spaces");
    if (const auto* list = spaces ? spaces->asArray() : nullptr) {
        for (const auto& space : *list) {
            if (space.asDictionary() != nullptr) {
                if (const auto id = id64(&space)) {
                    display.spaces.push_back(*id);
                }
            }
        }
    }
    display.current = id64(entry.find("Current Space")).value_or(0);
    return display;
}

// The Space of a window, as the window server reports it.
std::optional<std::uint64_t> spaceOf(const SpaceFunctions& f, std::uint32_t window) {
    const auto answer = (*f.copySpacesForWindows)((*f.mainConnectionID)(), spacesForWindowsSelector,
                                                  cf::Value(cf::Array{cf::Value(window)}));
    const auto* spaces = answer ? answer->asArray() : nullptr;
    if (spaces == nullptr || spaces->empty() ||
        !std::all_of(spaces->begin(), spaces->end(),
                     [](const cf::Value& v) { return v.asDouble().has_value(); })) {
        return std::nullopt;
    }
    return spaces->front().asUInt64();
}

std::uint64_t deadlineAfterSeconds(double seconds) {
    // A timeout that is not a finite, non-negative number waits not at all.
    const double safe = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return platform::dispatch::uptimeNanos() + static_cast<std::uint64_t>(safe * 1e9);
}

} // namespace

bool isMacOS27() {
    return spaceFunctions().macOS27;
}

std::vector<DisplaySpaces> displaySpaces() {
    const auto& f = spaceFunctions();
    if (!f.mainConnectionID || !f.copyManagedDisplaySpaces) {
        return {};
    }
    const auto answer = (*f.copyManagedDisplaySpaces)((*f.mainConnectionID)());
    const auto* displays = answer ? answer->asArray() : nullptr;
    if (displays == nullptr || !std::all_of(displays->begin(), displays->end(),
                                            [](const cf::Value& v) { return v.asDictionary(); })) {
        return {};
    }
    std::vector<DisplaySpaces> result;
    for (const auto& entry : *displays) {
        result.push_back(displayFrom(entry));
    }
    return result;
}

std::optional<std::string> pointerDisplayUUID() {
    const auto event = cg::createEvent();
    const auto display = cg::displayAtPoint(event ? event->location : corvane::Point{});
    return display ? cg::displayUUID(*display) : std::nullopt;
}

SpaceSwitch switchToSpace(std::uint32_t window, double timeoutSeconds) {
    const auto& f = spaceFunctions();
    if (!f.mainConnectionID || !f.copySpacesForWindows) {
        return SpaceSwitch::failed("스페이스 함수를 못 찾음");
    }
    const auto space = spaceOf(f, window);
    if (!space) {
        return SpaceSwitch::failed("창의 스페이스를 모름");
    }
    const auto displays = displaySpaces();
    const auto display = std::find_if(displays.begin(), displays.end(), [&](const DisplaySpaces& d) {
        return std::find(d.spaces.begin(), d.spaces.end(), *space) != d.spaces.end();
    });
    if (display == displays.end()) {
        return SpaceSwitch::failed("그 스페이스가 디스플레이 목록에 없음");
    }
    if (display->current == *space) {
        return SpaceSwitch::already();
    }
    if (displays.size() > 1) {
        const auto pointer = pointerDisplayUUID();
        if (!pointer || *pointer != display->identifier) {
            return SpaceSwitch::failed("포인터가 다른 디스플레이에 있음");
        }
    }
    const auto steps = core::spaceSteps(display->spaces, display->current, *space);
    if (!steps || *steps == 0) {
        return SpaceSwitch::failed("지금 스페이스를 모름");
    }
    const int count = std::abs(*steps);
    for (int i = 0; i < count; ++i) {
        if (!swipeOnce(*steps > 0, count)) {
            return SpaceSwitch::failed("쓸기 사건을 못 만듦");
        }
    }
    const std::uint64_t deadline = deadlineAfterSeconds(timeoutSeconds);
    while (platform::dispatch::uptimeNanos() < deadline) {
        const auto now = displaySpaces();
        const auto same = std::find_if(now.begin(), now.end(), [&](const DisplaySpaces& d) {
            return d.identifier == display->identifier;
        });
        if (same != now.end() && same->current == *space) {
            return SpaceSwitch::switched();
        }
        platform::dispatch::sleep(spacePollInterval);
    }
    return SpaceSwitch::failed("쓸기를 보냈는데 스페이스가 안 바뀜");
}

bool swipeOnce(bool forward, int steps) {
    double direction = forward ? 1.0 : -1.0;
    if (isMacOS27()) {
        const auto natural = platform::workspace::preference(swipeDirectionPreference);
        if (!(natural && natural->asBool() == false)) {
            direction = -direction;
        }
    }
    for (const std::uint8_t phase : {1, 2, 4}) {
        if (!postDockSwipe(phase, steps, direction)) {
            return false;
        }
    }
    return true;
}

bool postDockSwipe(std::uint8_t phase, int steps, double direction) {
    auto event = cg::createEvent();
    if (!event) {
        return false;
    }
    const double progress = swipeProgress * direction;
    event->setIntegerField(swipe::fieldEventType, swipe::gestureEventType);
    event->setIntegerField(swipe::fieldGestureHIDType, swipe::hidType);
    event->setIntegerField(swipe::fieldPhase, phase);
    event->setIntegerField(swipe::fieldMotion, 1);
    event->setDoubleField(swipe::fieldProgress, progress);
    if (!isMacOS27()) {
        const double velocity = steps * direction * oldSwipeVelocityPerStep;
        event->setDoubleField(swipe::fieldVelocityX, velocity);
        event->setDoubleField(swipe::fieldVelocityY, velocity);
        cg::postEvent(cg::TapLocation::session, *event);
        return true;
    }
    const auto now = platform::dispatch::uptimeNanos();
    event->setIntegerField(swipe::fieldPhaseNew, phase);
    event->setDoubleField(swipe::fieldFingers, 3.0);
    event->setDoubleField(swipe::fieldAbsoluteTime, static_cast<double>(now));
    event->setDoubleField(swipe::fieldGestureTime, 0.1);
    std::optional<double> velocity;
    if (phase == swipe::phaseEnded) {
        velocity = direction * newSwipeEndVelocity;
        event->setDoubleField(swipe::fieldVelocityX, *velocity);
    }
    auto data = cg::eventData(*event);
    static constexpr std::uint8_t header[] = {0x00, 0x00, 0x00, 0x02};
    if (!data || data->size() < 4 || !std::equal(std::begin(header), std::end(header), data->begin())) {
        return false;
    }
    const std::uint64_t timestamp = event->timestamp != 0 ? event->timestamp : now;
    const auto tail = core::dockSwipeTail(phase, progress, velocity, timestamp);
    data->insert(data->end(), tail.begin(), tail.end());
    const auto rebuilt = cg::eventFromData(*data);
    auto end = cg::createEvent();
    if (!rebuilt || !end) {
        return false;
    }
    end->setIntegerField(swipe::fieldEventType, swipe::gestureEndEventType);
    cg::postEvent(cg::TapLocation::session, *rebuilt);
    cg::postEvent(cg::TapLocation::session, *end);
    return true;
}

} // namespace corvane::app
