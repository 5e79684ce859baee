// The window-server requests of desk clients: the window list, displays, private functions and the
// client's own windows.
#include "desk/DeskServiceParts.h"

#include <variant>

namespace corvane::desk {

namespace {

// Reads the `window` field as a window number through `integerAt`, so a missing or mistyped field
// fails as that helper does.
cg::WindowNumber windowAt(const Json& r) {
    return integerAt<cg::WindowNumber>(r, "window");
}

// Maps a private function's variant alternative to its wire name. Any alternative other than the
// first three is named `moveWindow`. The result always holds a value, which the lookup handler
// dereferences.
std::optional<Json> privateKind(const cg::PrivateFunction& f) {
    return std::visit(
        [](const auto& fn) -> Json {
            using F = std::decay_t<decltype(fn)>;
            if constexpr (std::is_same_v<F, cg::MainConnectionIDFunction>) {
                return "mainConnectionID";
            } else if constexpr (std::is_same_v<F, cg::CopyManagedDisplaySpacesFunction>) {
                return "copyManagedDisplaySpaces";
            } else if constexpr (std::is_same_v<F, cg::CopySpacesForWindowsFunction>) {
                return "copySpacesForWindows";
            } else {
                return "moveWindow";
            }
        },
        f);
}

// A window list as the client asked for it: in full, or with the entries its connection already holds as
// their numbers (platform/desk/KeptEntries.h).
Json listAnswer(DeskService::Peer& peer, const Json& request, const std::optional<platform::cf::Array>& list,
                bool whole) {
    // The desk had no list to give, so the answer carries null rather than an empty list.
    if (!list) {
        return Json{{"list", nullptr}};
    }
    // The compact form is used only when the request has `"kept": true`. Otherwise the list is
    // sent in full.
    const auto kept = request.find("kept");
    if (kept != request.end() && *kept == true) {
        // `whole` is true for the full window list and false for a description of chosen numbers.
        // It is passed on to the connection's `kept` encoder as is.
        return Json{{"list", peer.kept.encode(*list, whole)}};
    }
    return Json{{"list", toJson(platform::cf::Value(*list))}};
}

} // namespace

// Registers the window-server ops. Ops that change a window act only on windows the caller owns,
// as checked by `ownedBy`. The others read desk-wide facts.
void DeskService::addWindowServerHandlers() {
    auto& d = desk_;
    auto& h = handlers_;
    h["cgWindowList"] = [d](Peer& p, const Json& r) {
        auto list = d->cgWindowList(integerAt<cg::ListOptions>(r, "options"),
                                    integerAt<cg::WindowNumber>(r, "relativeTo"));
        return listAnswer(p, r, list, true);
    };
    h["cgDescribeWindows"] = [d](Peer& p, const Json& r) {
        std::vector<cg::WindowNumber> numbers;
        const Json& given = member(r, "numbers");
        // A non-array `numbers` is refused up front. Each element is then decoded on its own, so a
        // bad element fails through `decodeAs`.
        if (!given.is_array()) {
            throw WireError("\"numbers\" must be an array");
        }
        for (const auto& n : given) {
            numbers.push_back(corvane::json::decodeAs<cg::WindowNumber>(n));
        }
        return listAnswer(p, r, d->cgDescribeWindows(numbers), false);
    };
    h["cgActiveDisplays"] = [d](Peer&, const Json&) { return Json{{"displays", d->cgActiveDisplays()}}; };
    h["cgMainDisplay"] = [d](Peer&, const Json&) { return Json{{"display", d->cgMainDisplay()}}; };
    h["cgDisplayBounds"] = [d](Peer&, const Json& r) {
        return Json{{"bounds", toJson(d->cgDisplayBounds(integerAt<cg::DisplayId>(r, "display")))}};
    };
    h["cgDisplayUUID"] = [d](Peer&, const Json& r) {
        auto uuid = d->cgDisplayUUID(integerAt<cg::DisplayId>(r, "display"));
        return Json{{"uuid", uuid ? Json(*uuid) : Json(nullptr)}};
    };
    h["cgDisplayAtPoint"] = [d](Peer&, const Json& r) {
        auto display = d->cgDisplayAtPoint(pointFromJson(member(r, "point")));
        return Json{{"display", display ? Json(*display) : Json(nullptr)}};
    };
    h["cgLookupPrivateFunction"] = [d](Peer&, const Json& r) {
        auto f = d->cgLookupPrivateFunction(stringAt(r, "name"));
        // `kind` is the function's wire name, or null when the desk knows no function by that
        // name.
        return Json{{"kind", f ? *privateKind(*f) : Json(nullptr)}};
    };
    // Dispatches on the looked-up function's kind. Each kind reads only its own fields: the main
    // connection ID needs none, and the others need `connection`. An unknown name answers a null
    // result rather than an error.
    h["cgPrivateCall"] = [this, d](Peer& p, const Json& r) {
        auto f = d->cgLookupPrivateFunction(stringAt(r, "name"));
        if (!f) {
            return Json{{"result", nullptr}};
        }
        if (auto* main = std::get_if<cg::MainConnectionIDFunction>(&*f)) {
            return Json{{"result", (*main)()}};
        }
        const auto connection = integerAt<cg::ConnectionId>(r, "connection");
        if (auto* spaces = std::get_if<cg::CopyManagedDisplaySpacesFunction>(&*f)) {
            return Json{{"result", optionalValue((*spaces)(connection))}};
        }
        if (auto* forWindows = std::get_if<cg::CopySpacesForWindowsFunction>(&*f)) {
            return Json{
                {"result", optionalValue((*forWindows)(connection, integerAt<std::int32_t>(r, "selector"),
                                                       valueFromJson(member(r, "windows"))))}};
        }
        // The remaining alternative must be the move function. For a window the caller does not
        // own, the fixed `notOwn` code is answered and `move` is not called.
        auto& move = std::get<cg::MoveWindowFunction>(*f);
        const cg::WindowNumber window = windowAt(r);
        // A process moves only its own windows.
        constexpr std::int32_t notOwn = 1000;
        return Json{{"result", ownedBy(p, window)
                                   ? move(connection, window, pointFromJson(member(r, "point")))
                                   : notOwn}};
    };
    // The client's own windows.
    h["cgCreateWindow"] = [this, d](Peer& p, const Json& r) {
        // The window is created for the session's pid. Its number then goes into `s.windows`, the
        // set that ownership checks and the image bound in `checkImageBound` walk.
        Session& s = requireSession(p);
        const cg::WindowNumber n = d->createWindowFor(s.pid, integerAt<cg::WindowLevel>(r, "level"),
                                                      rectFromJson(member(r, "frame")));
        std::lock_guard held(s.lock);
        s.windows.insert(n);
        return Json{{"window", n}};
    };
    // Wraps a body so that it runs only on a window the caller owns. The answer is an empty object
    // either way, so a refused call looks the same to the client as a done one.
    auto own = [this](std::function<void(cg::WindowNumber, const Json&)> body) {
        return [this, body](Peer& p, const Json& r) {
            const cg::WindowNumber n = windowAt(r);
            if (ownedBy(p, n)) {
                body(n, r);
            }
            return Json::object();
        };
    };
    // Destroying a window also removes it from the session's `windows`, under the session lock, so
    // it stops counting as owned.
    h["cgDestroyWindow"] = [this, d](Peer& p, const Json& r) {
        const cg::WindowNumber n = windowAt(r);
        if (ownedBy(p, n)) {
            d->cgDestroyWindow(n);
            std::lock_guard held(p.session->lock);
            p.session->windows.erase(n);
        }
        return Json::object();
    };
    h["cgOrderWindow"] = own([d](cg::WindowNumber n, const Json& r) {
        d->cgOrderWindow(n, boolAt(r, "above") ? cg::WindowOrder::above : cg::WindowOrder::below,
                         integerAt<cg::WindowNumber>(r, "relativeTo"));
    });
    h["cgOrderFrontRegardless"] = own([d](cg::WindowNumber n, const Json&) { d->cgOrderFrontRegardless(n); });
    h["cgOrderOut"] = own([d](cg::WindowNumber n, const Json&) { d->cgOrderOut(n); });
    h["cgSetWindowLevel"] = own([d](cg::WindowNumber n, const Json& r) {
        d->cgSetWindowLevel(n, integerAt<cg::WindowLevel>(r, "level"));
    });
    h["cgSetWindowAlpha"] =
        own([d](cg::WindowNumber n, const Json& r) { d->cgSetWindowAlpha(n, numberAt(r, "alpha")); });
    h["cgSetWindowFrame"] = own(
        [d](cg::WindowNumber n, const Json& r) { d->cgSetWindowFrame(n, rectFromJson(member(r, "frame"))); });
    h["cgWindowFrame"] = [this, d](Peer& p, const Json& r) {
        const cg::WindowNumber n = windowAt(r);
        // A window the caller does not own answers a null frame, the same as a window the desk
        // does not know.
        auto frame = ownedBy(p, n) ? d->cgWindowFrame(n) : std::nullopt;
        return Json{{"frame", frame ? toJson(*frame) : Json(nullptr)}};
    };
    h["cgMoveWindow"] = [this, d](Peer& p, const Json& r) {
        const cg::WindowNumber n = windowAt(r);
        // The `&&` short-circuits, so `cgMoveWindow` runs only for an owned window. A window that
        // is not owned answers `moved: false`.
        return Json{{"moved", ownedBy(p, n) && d->cgMoveWindow(n, pointFromJson(member(r, "point")))}};
    };
}

} // namespace corvane::desk
