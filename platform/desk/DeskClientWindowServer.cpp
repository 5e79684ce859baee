// The window-server family of the desk client: the window list, displays, private functions and this
// process's own windows, as requests to the desk.
#include "platform/desk/DeskClientParts.h"

namespace platform::desk {

using corvane::Point;
using corvane::Rect;

std::optional<cf::Array> DeskClient::cgWindowList(cg::ListOptions options, cg::WindowNumber relativeTo) {
    // The window list and cgDescribeWindows share keptList, and they differ in the request and in
    // the final flag passed to it.
    return keptList("cgWindowList", {{"options", options}, {"relativeTo", relativeTo}}, true);
}

std::optional<cf::Array> DeskClient::cgDescribeWindows(const std::vector<cg::WindowNumber>& numbers) {
    return keptList("cgDescribeWindows", {{"numbers", numbers}}, false);
}

std::vector<cg::DisplayId> DeskClient::cgActiveDisplays() {
    return corvane::json::decodeArray<cg::DisplayId>(member(call("cgActiveDisplays"), "displays"));
}

cg::DisplayId DeskClient::cgMainDisplay() {
    return static_cast<cg::DisplayId>(uintAt(call("cgMainDisplay"), "display"));
}

Rect DeskClient::cgDisplayBounds(cg::DisplayId display) {
    return rectFromJson(taken(call("cgDisplayBounds", {{"display", display}}), "bounds"));
}

std::optional<std::string> DeskClient::cgDisplayUUID(cg::DisplayId display) {
    const Json answer = call("cgDisplayUUID", {{"display", display}});
    const Json& uuid = member(answer, "uuid");
    // A display without a UUID comes back as a member that is not a string, which reads as
    // nullopt.
    return uuid.is_string() ? std::optional(uuid.get<std::string>()) : std::nullopt;
}

std::optional<cg::DisplayId> DeskClient::cgDisplayAtPoint(Point point) {
    const Json answer = call("cgDisplayAtPoint", {{"point", toJson(point)}});
    const Json& display = member(answer, "display");
    return display.is_null() ? std::nullopt : std::optional(corvane::json::decodeAs<cg::DisplayId>(display));
}

// The desk answers with the kind of a known function, and each kind becomes a local callable whose
// calls go to the desk as cgPrivateCall. A name the desk does not know, a kind that is not a
// string, or a kind not listed below gives nullopt.
std::optional<cg::PrivateFunction> DeskClient::cgLookupPrivateFunction(std::string_view name) {
    const Json answer = call("cgLookupPrivateFunction", {{"name", name}});
    const Json& kind = member(answer, "kind");
    if (!kind.is_string()) {
        return std::nullopt;
    }
    // The callables hold the client only weakly, so a kept function does not keep the client
    // alive. Once the client is gone, they answer {"result": null} without calling.
    std::weak_ptr<DeskClient> weak = weak_from_this();
    const std::string fn(name);
    auto invoke = [weak, fn](Json args) -> Json {
        auto client = weak.lock();
        if (!client) {
            return Json{{"result", nullptr}};
        }
        // The name is written into the arguments under "name", which overwrites any member already
        // there.
        args["name"] = fn;
        return client->call("cgPrivateCall", std::move(args));
    };
    const std::string k = kind.get<std::string>();
    if (k == "mainConnectionID") {
        return cg::MainConnectionIDFunction(
            [invoke] { return static_cast<cg::ConnectionId>(intAt(invoke(Json::object()), "result")); });
    }
    if (k == "copyManagedDisplaySpaces") {
        return cg::CopyManagedDisplaySpacesFunction(
            [invoke](cg::ConnectionId connection) -> std::optional<cf::Value> {
                // A null result, including the one a gone client answers, becomes nullopt.
                Json result = member(invoke({{"connection", connection}}), "result");
                return result.is_null() ? std::nullopt : std::optional(valueFromJson(result));
            });
    }
    if (k == "copySpacesForWindows") {
        return cg::CopySpacesForWindowsFunction([invoke](
                                                    cg::ConnectionId connection, std::int32_t selector,
                                                    const cf::Value& windows) -> std::optional<cf::Value> {
            Json result = member(
                invoke({{"connection", connection}, {"selector", selector}, {"windows", toJson(windows)}}),
                "result");
            return result.is_null() ? std::nullopt : std::optional(valueFromJson(result));
        });
    }
    if (k == "moveWindow") {
        return cg::MoveWindowFunction([invoke](cg::ConnectionId connection, cg::WindowNumber window,
                                               Point to) {
            return static_cast<std::int32_t>(intAt(
                invoke({{"connection", connection}, {"window", window}, {"point", toJson(to)}}), "result"));
        });
    }
    return std::nullopt;
}

cg::WindowNumber DeskClient::cgCreateWindow(cg::WindowLevel level, const Rect& frame) {
    return static_cast<cg::WindowNumber>(
        uintAt(call("cgCreateWindow", {{"level", level}, {"frame", toJson(frame)}}), "window"));
}

void DeskClient::cgDestroyWindow(cg::WindowNumber window) {
    {
        std::lock_guard held(imagesLock_);
        // The held image is forgotten before the window is destroyed. A window number that is used
        // again later then starts with a whole image instead of a difference against the old
        // window.
        sentImages_.erase(window);
    }
    call("cgDestroyWindow", {{"window", window}});
}

void DeskClient::cgOrderWindow(cg::WindowNumber window, cg::WindowOrder order, cg::WindowNumber relativeTo) {
    // Only "above" travels as a flag, and every other order is sent as above = false.
    call("cgOrderWindow",
         {{"window", window}, {"above", order == cg::WindowOrder::above}, {"relativeTo", relativeTo}});
}

void DeskClient::cgOrderFrontRegardless(cg::WindowNumber window) {
    call("cgOrderFrontRegardless", {{"window", window}});
}

void DeskClient::cgOrderOut(cg::WindowNumber window) {
    call("cgOrderOut", {{"window", window}});
}

void DeskClient::cgSetWindowLevel(cg::WindowNumber window, cg::WindowLevel level) {
    call("cgSetWindowLevel", {{"window", window}, {"level", level}});
}

void DeskClient::cgSetWindowAlpha(cg::WindowNumber window, double alpha) {
    call("cgSetWindowAlpha", {{"window", window}, {"alpha", alpha}});
}

void DeskClient::cgSetWindowFrame(cg::WindowNumber window, const Rect& frame) {
    call("cgSetWindowFrame", {{"window", window}, {"frame", toJson(frame)}});
}

std::optional<Rect> DeskClient::cgWindowFrame(cg::WindowNumber window) {
    const Json answer = call("cgWindowFrame", {{"window", window}});
    const Json& frame = member(answer, "frame");
    // A null "frame" means the desk knows no such window, and it becomes nullopt.
    return frame.is_null() ? std::nullopt : std::optional(rectFromJson(frame));
}

bool DeskClient::cgMoveWindow(cg::WindowNumber window, Point topLeft) {
    return boolAt(call("cgMoveWindow", {{"window", window}, {"point", toJson(topLeft)}}), "moved");
}

} // namespace platform::desk
