// The accessibility family of the desk client: requests to the desk.
#include "platform/desk/DeskClientParts.h"

namespace platform::desk {

ax::ElementRef DeskClient::axApplication(Pid pid) {
    return elementFromJson(taken(call("axApplication", {{"pid", pid}}), "element"));
}

ax::ElementRef DeskClient::axSystemWide() {
    return elementFromJson(taken(call("axSystemWide"), "element"));
}

// The error and the value come from one answer; the value is decoded whatever the error, so
// callers look at the error first.
ax::Result DeskClient::axCopyAttribute(const ax::ElementRef& element, std::string_view attribute) {
    Json answer = call("axCopyAttribute", {{"element", toJson(element)}, {"attribute", attribute}});
    return {errorOf(answer), valueFromJson(member(answer, "value"))};
}

ax::Error DeskClient::axSetAttribute(const ax::ElementRef& element, std::string_view attribute,
                                     const cf::Value& value) {
    return errorOf(call("axSetAttribute",
                        {{"element", toJson(element)}, {"attribute", attribute}, {"value", toJson(value)}}));
}

ax::Error DeskClient::axPerformAction(const ax::ElementRef& element, std::string_view action) {
    return errorOf(call("axPerformAction", {{"element", toJson(element)}, {"action", action}}));
}

std::pair<ax::Error, std::uint32_t> DeskClient::axWindowNumber(const ax::ElementRef& element) {
    Json answer = call("axWindowNumber", {{"element", toJson(element)}});
    return {errorOf(answer), integerAt<std::uint32_t>(answer, "number")};
}

std::pair<ax::Error, Pid> DeskClient::axPid(const ax::ElementRef& element) {
    Json answer = call("axPid", {{"element", toJson(element)}});
    return {errorOf(answer), integerAt<Pid>(answer, "pid")};
}

ax::Error DeskClient::axSetMessagingTimeout(const ax::ElementRef& element, float seconds) {
    return errorOf(call("axSetMessagingTimeout", {{"element", toJson(element)}, {"seconds", seconds}}));
}

bool DeskClient::axIsProcessTrusted(bool prompt) {
    return boolAt(call("axIsProcessTrusted", {{"prompt", prompt}}), "trusted");
}

// A null callback fails with illegalArgument before any request. The observer is entered in the
// handler table before the desk hears of it, so a push naming its id that arrives while the
// request is still out finds it; on an error answer the entry is removed and no observer is
// returned.
ax::ObserverResult DeskClient::axCreateObserver(Pid pid, ax::ObserverCallback callback) {
    if (!callback) {
        return {ax::illegalArgument, nullptr};
    }
    // Ids come from one atomic counter starting at 1, shared by taps and monitors too, so the
    // first observer gets 1 only if nothing was registered before it.
    const std::uint64_t id = newId();
    auto observer = std::make_shared<RemoteObserver>(weak_from_this(), id, pid, std::move(callback));
    {
        std::lock_guard held(handlersLock_);
        handlers_->observers[id] = observer;
    }
    const ax::Error error = errorOf(call("axCreateObserver", {{"observer", id}, {"pid", pid}}));
    if (error != ax::success) {
        std::lock_guard held(handlersLock_);
        handlers_->observers.erase(id);
        return {error, nullptr};
    }
    // The table keeps only a weak reference: the returned pointer owns the observer, and dropping
    // it releases the registration at the desk.
    return {ax::success, observer};
}

} // namespace platform::desk
