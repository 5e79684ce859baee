// Requests on the desk's wire, one per line, handled as a connection of the desk handles them: a line
// that is not a JSON object, or a request of the wrong shape, gets an error answer; nothing throws or
// crashes. Each input gets a fresh desk with a small scene.
//
// Requests that wait on purpose are left out, as they only make the run slow: a drag's hold and an
// application made to hang (every call to it then waits for its messaging timeout).
#include "desk/DeskService.h"
#include "desk/Scene.h"
#include "fuzz/FuzzSupport.h"
#include "platform/dispatch/RealScheduler.h"

#include <sstream>

using namespace corvane;
using platform::desk::Json;

namespace {

const char* const scene = R"({
  "displays": [{"name": "Main", "frame": [0, 0, 1440, 900], "spaces": 2},
               {"name": "Side", "frame": [1440, 0, 1280, 800], "scale": 1}],
  "applications": [
    {"pid": 501, "bundleID": "com.example.notes", "name": "Notes"},
    {"pid": 502, "bundleID": "com.example.browser", "name": "Browser", "policy": "accessory"}
  ],
  "windows": [
    {"owner": 501, "number": 101, "title": "Groceries", "frame": [100, 100, 600, 400], "minSize": [300, 200]},
    {"owner": 501, "number": 102, "title": "Travel", "frame": [200, 150, 600, 400], "document": "/tmp/t.txt"},
    {"owner": 502, "number": 201, "title": "Start Page", "frame": [1500, 300, 600, 400], "space": 3}
  ],
  "frontmost": 501
})";

// Most raw bytes one request gets here: enough for the images of the scene's own windows.
constexpr std::uint64_t maxFuzzBytes = std::uint64_t{1} << 20;

bool waitsOnPurpose(const Json& request) {
    const auto op = request.find("op");
    if (op != request.end() && (*op == "hang" || *op == "axSetMessagingTimeout")) {
        return true;
    }
    const auto hold = request.find("holdMs");
    return hold != request.end() && hold->is_number() && *hold > 0;
}

std::shared_ptr<platform::RealScheduler>& scheduler() {
    static auto installed = [] {
        auto s = std::make_shared<platform::RealScheduler>();
        platform::installScheduler(s);
        return s;
    }();
    return installed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& realTime = scheduler();
    platform::sim::Desktop::Options options;
    options.ownPid = 99;
    options.ownName = "corvane-desk";
    auto desktop = platform::sim::Desktop::realTime(options);
    desktop->quit(options.ownPid);
    desk::loadScene(*desktop, Json::parse(scene));
    {
        desk::DeskService service(desktop);
        desk::DeskService::Peer peer;
        std::istringstream lines{std::string(fuzz::text(data, size))};
        for (std::string line; std::getline(lines, line);) {
            const Json request = Json::parse(line, nullptr, false);
            if (request.is_discarded() || !request.is_object() || waitsOnPurpose(request)) {
                continue;
            }
            // A client's first line on its events connection; its pushes go nowhere here.
            if (request.value("op", Json()) == "hello") {
                try {
                    if (!peer.session) {
                        peer.session = service.openSession(platform::desk::member(request, "app"), nullptr);
                    }
                } catch (const std::exception&) {
                }
                continue;
            }
            // The raw bytes a request announces follow its line on the wire; here, that many of one value.
            peer.bytes.clear();
            if (const auto bytes = request.find("bytes"); bytes != request.end() &&
                                                          bytes->is_number_unsigned() &&
                                                          bytes->get<std::uint64_t>() <= maxFuzzBytes) {
                peer.bytes.assign(bytes->get<std::size_t>(), 0x7F);
            }
            (void)service.handle(peer, request).dump();
        }
        if (peer.session) {
            service.endSession(peer.session);
        }
    }
    // Work the desk queued for the main thread (notifications, observer callbacks) is not left to pile up.
    realTime->drainMain();
    // The desktop goes; the scheduler and its threads stay for the next input.
    platform::Backend none;
    none.scheduling = realTime;
    platform::install(none);
    return 0;
}
