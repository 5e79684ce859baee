// The desk's side of the operating-system services its clients share: addresses opened, bundles and
// applications of the desktop, an application's policy, global hot keys, and the system's requests to an
// application (control commands).
#include "desk/DeskServiceParts.h"

namespace corvane::desk {

namespace sys = platform::system;

namespace {
// Turns an absent text into JSON null and a present one into a JSON string, so that the answer
// carries its key either way.
Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// Reads the member under `key` and decodes it as a list of strings. A decoding failure is rethrown
// as a WireError that names the key, so the client learns which field was wrong.
std::vector<std::string> stringsAt(const Json& r, std::string_view key) {
    const Json& list = member(r, key);
    try {
        return corvane::json::decodeArray<std::string>(list);
    } catch (const WireError&) {
        throw WireError(std::string(key) + " must be a list of texts");
    }
}
} // namespace

// Registers the services ops in `handlers_`, keyed by op name. Each lambda captures its own copy
// of `desk_` as `d`. Only the handlers that need a session (`requireSession`) or the session table
// (`pushTo`) also capture `this`.
void DeskService::addServiceHandlers() {
    auto& h = handlers_;
    auto d = desk_;
    h["wsOpenURL"] = [d](Peer&, const Json& r) { return Json{{"done", d->wsOpenURL(stringAt(r, "url"))}}; };
    h["wsRevealInFileViewer"] = [d](Peer&, const Json& r) {
        d->wsRevealInFileViewer(stringsAt(r, "paths"));
        return Json::object();
    };
    h["wsURLForApplication"] = [d](Peer&, const Json& r) {
        return Json{{"path", optionalText(d->wsURLForApplication(stringAt(r, "bundleID")))}};
    };
    h["wsDisplayName"] = [d](Peer&, const Json& r) {
        return Json{{"name", d->wsDisplayName(stringAt(r, "path"))}};
    };
    h["wsBundleIdentifier"] = [d](Peer&, const Json& r) {
        return Json{{"bundleID", optionalText(d->wsBundleIdentifier(stringAt(r, "path")))}};
    };
    h["wsIsFilePackage"] = [d](Peer&, const Json& r) {
        return Json{{"package", d->wsIsFilePackage(stringAt(r, "path"))}};
    };
    // The starter lambda captures `path` and `configuration` by reference, so it relies on
    // `waitForLaunch` calling it before this handler returns.
    h["wsOpenApplication"] = [d](Peer&, const Json& r) {
        const std::string path = stringAt(r, "path");
        const ws::OpenConfiguration configuration{.activates = boolAt(r, "activates")};
        return waitForLaunch(
            [&](ws::LaunchCompletion c) { d->wsOpenApplication(path, configuration, std::move(c)); });
    };
    h["wsOpenURLs"] = [d](Peer&, const Json& r) {
        const auto urls = stringsAt(r, "urls");
        const std::string path = stringAt(r, "path");
        const ws::OpenConfiguration configuration{.activates = boolAt(r, "activates")};
        return waitForLaunch(
            [&](ws::LaunchCompletion c) { d->wsOpenURLs(urls, path, configuration, std::move(c)); });
    };
    // The policy is set for the caller's own process (its session's pid), never for a pid named in
    // the request.
    h["wsSetActivationPolicy"] = [this, d](Peer& p, const Json& r) {
        d->setActivationPolicy(requireSession(p).pid, policyFromString(stringAt(r, "policy")));
        return Json::object();
    };
    // The press callback holds only a weak pointer to the session. A registered hot key therefore
    // does not keep a closed session alive, and presses that arrive after the session is gone are
    // dropped.
    h["sysRegisterHotKey"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        std::weak_ptr<Session> weak = p.session;
        const sys::HotKeyID id{static_cast<std::uint32_t>(uintAt(r, "signature")),
                               static_cast<std::uint32_t>(uintAt(r, "id"))};
        const auto registration = d->services().registerHotKey(
            static_cast<std::uint32_t>(uintAt(r, "keyCode")),
            static_cast<std::uint32_t>(uintAt(r, "modifiers")), id, [weak](const sys::HotKeyID& pressed) {
                if (auto session = weak.lock()) {
                    session->push(
                        Json{{"push", "hotKey"}, {"signature", pressed.signature}, {"id", pressed.id}});
                }
            });
        // `status` is always answered. A `reference` is answered and recorded in the session's
        // `hotKeys` (under its lock) only when the registration produced one. Unregistering later
        // relies on that record.
        Json answer{{"status", registration.status}};
        if (registration.reference) {
            std::lock_guard held(s.lock);
            s.hotKeys.insert(*registration.reference);
            answer["reference"] = *registration.reference;
        }
        return answer;
    };
    // Unregistering works only through the calling session's own `hotKeys` set. An unknown
    // reference, or one held by another session, is ignored and still answers an empty object. The
    // services call is made while `s.lock` is held.
    h["sysUnregisterHotKey"] = [this, d](Peer& p, const Json& r) {
        Session& s = requireSession(p);
        const std::uint64_t reference = uintAt(r, "reference");
        std::lock_guard held(s.lock);
        // A session lets go of its own hot keys only.
        if (s.hotKeys.erase(reference)) {
            d->services().unregisterHotKey(reference);
        }
        return Json::object();
    };

    // Control commands.
    h["pressHotKey"] = [d](Peer&, const Json& r) {
        // A control command: it needs no session and answers `done` with whatever the services
        // report for this key code and modifier pair.
        return Json{{"done", d->services().pressHotKey(static_cast<std::uint32_t>(uintAt(r, "keyCode")),
                                                       static_cast<std::uint32_t>(uintAt(r, "modifiers")))}};
    };
    // Marks the key code and modifier pair as taken or released, as given by `taken`, and answers
    // nothing.
    h["takeHotKey"] = [d](Peer&, const Json& r) {
        d->services().takeHotKey(static_cast<std::uint32_t>(uintAt(r, "keyCode")),
                                 static_cast<std::uint32_t>(uintAt(r, "modifiers")), boolAt(r, "taken"));
        return Json::object();
    };
    // Answers the list of URLs that the services have recorded as opened.
    h["openedURLs"] = [d](Peer&, const Json&) { return Json{{"urls", d->services().openedURLs()}}; };
    // Collects every session with the given pid under `lock_` and pushes outside it, so pushing
    // never holds the session table. Several sessions may share a pid, and each of them receives
    // the message. No match raises a WireError, and an empty object is returned so that handlers
    // can return its result directly.
    auto pushTo = [this](Pid pid, const Json& message) {
        std::vector<std::shared_ptr<Session>> targets;
        {
            std::lock_guard held(lock_);
            for (const auto& [id, session] : sessions_) {
                if (session->pid == pid) {
                    targets.push_back(session);
                }
            }
        }
        if (targets.empty()) {
            throw WireError("no client application with pid " + std::to_string(pid));
        }
        for (const auto& session : targets) {
            session->push(message);
        }
        return Json::object();
    };
    h["reopen"] = [pushTo](Peer&, const Json& r) {
        // `visible` is optional, and only a boolean `true` makes it true. A missing value,
        // `false`, or a non-boolean such as `"yes"` all push `visible: false`.
        const auto visible = r.find("visible");
        return pushTo(
            static_cast<Pid>(intAt(r, "pid")),
            Json{{"push", "reopen"}, {"visible", visible != r.end() && visible->is_boolean() && *visible}});
    };
    // Pushes a `terminate` request to every session of the given pid. It fails when no session has
    // that pid.
    h["terminate"] = [pushTo](Peer&, const Json& r) {
        return pushTo(static_cast<Pid>(intAt(r, "pid")), Json{{"push", "terminate"}});
    };
}

} // namespace corvane::desk
