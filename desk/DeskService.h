#pragma once

#include "desk/ImageBuffers.h"
#include "platform/desk/KeptEntries.h"
#include "platform/desk/Socket.h"
#include "platform/desk/Wire.h"
#include "platform/sim/Desktop.h"

#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace platform::dispatch {
class Thread;
}

// What the desk does with a request, apart from sockets and threads: the backend calls of client processes
// (platform/desk/DeskClient.h) and the control commands of `corvane-desk ctl`, on one simulated desktop.
namespace corvane::desk {

using platform::desk::Json;

// A client process registered with the desk: its application and what it registered, under the ids the
// client chose.
struct Session {
    std::uint64_t id = 0;
    platform::Pid pid = 0;
    std::shared_ptr<platform::desk::LineSocket> events;

    std::mutex lock;
    std::map<std::uint64_t, std::shared_ptr<platform::ax::Observer>> observers;
    std::map<std::uint64_t, std::shared_ptr<platform::cg::EventTap>> taps;
    std::shared_ptr<platform::dispatch::Thread> tapThread;
    std::map<std::uint64_t, platform::workspace::ObserverToken> notifications;
    std::map<std::uint64_t, platform::workspace::MonitorToken> monitors;
    std::set<platform::cg::WindowNumber> windows;
    std::set<std::uint64_t> hotKeys;
    // The user the client runs as (from its socket).
    uid_t uid = 0;

    // Questions pushed to the client (to its event taps, about its windows' accessibility) and its answers,
    // by sequence number: empty while the desk waits.
    std::mutex answerLock;
    std::condition_variable answered;
    std::map<std::uint64_t, std::optional<Json>> answers;
    std::uint64_t nextSeq = 1;
    bool ended = false;

    // Sends a push to the client; false once it has gone.
    bool push(const Json& message);
};

// How long the desk waits for a client's answer: its event tap's (then the event passes on unchanged), or
// what its window declares to accessibility clients.
inline constexpr std::chrono::milliseconds clientAnswerTimeout{1000};

class DeskService {
public:
    // The connection a request came on: the session it belongs to, if any.
    struct Peer {
        std::shared_ptr<Session> session;
        // The user at the other end of the connection.
        uid_t uid = ::getuid();
        // The window-list entries this connection has carried, for a client that keeps them.
        platform::desk::KeptEntries kept;
        // The raw bytes that came after the request line, and those that go after the answer's.
        std::vector<std::uint8_t> bytes;
        std::shared_ptr<const std::vector<std::uint8_t>> answerBytes;
    };

    explicit DeskService(std::shared_ptr<platform::sim::Desktop> desk);
    ~DeskService();
    DeskService(const DeskService&) = delete;
    DeskService& operator=(const DeskService&) = delete;

    platform::sim::Desktop& desktop() { return *desk_; }

    // Answers one request: {"ok": true, ...} or {"ok": false, "error": text}. Never throws. The request's raw
    // bytes are in peer.bytes; an answer with raw bytes says how many ("bytes") and leaves them in
    // peer.answerBytes.
    Json handle(Peer& peer, const Json& request);

    // A client's first line on its events connection: registers its application.
    std::shared_ptr<Session> openSession(const Json& app, std::shared_ptr<platform::desk::LineSocket> events);
    std::shared_ptr<Session> findSession(std::uint64_t id);
    // The client has gone: its registrations end and its application quits.
    void endSession(const std::shared_ptr<Session>& session);
    void endAllSessions();
    // An answer of a client to a question the desk pushed (its event tap's, its windows' accessibility).
    void clientAnswer(Session& session, const Json& answer);

    // Everything the desk shows: displays with Spaces, applications, windows front to back (own windows with
    // their content: shadow, click-through, description, and with `images` their pixels), announcements,
    // beeps and what became of the last key events.
    Json state(bool images = false);

private:
    using Handler = std::function<Json(Peer&, const Json&)>;
    // The backend calls of clients, by family (DeskService<Family>.cpp).
    void addBackendHandlers();
    void addAccessibilityHandlers();
    void addWindowServerHandlers();
    void addInputHandlers();
    void addWorkspaceHandlers();
    void addSystemHandlers();
    void addWindowContentsHandlers();
    void addControlHandlers();
    // The user's mouse and keyboard (desk/DeskControlInput.cpp).
    void addControlInputHandlers();
    // Installing applications, launching them and opening documents with them (desk/DeskControlLaunch.cpp).
    void addControlLaunchHandlers();
    static Json keyFatesJson(platform::sim::Desktop& desk);
    Json windowContentsJson(platform::cg::WindowNumber window, bool withImage);
    // WireError for an image of an own window larger than the window can show at its display's scale, or
    // one that would take the client's images together beyond what all its windows can show.
    void checkImageBound(Peer& peer, platform::cg::WindowNumber window, std::uint32_t width,
                         std::uint32_t height);
    // The operating-system services (desk/DeskServiceServices.cpp).
    void addServiceHandlers();
    Session& requireSession(Peer& peer);
    // Every window that a session made.
    std::set<platform::cg::WindowNumber> ownWindows();
    // Whether the window is one the session made (its own windows).
    bool ownedBy(Peer& peer, platform::cg::WindowNumber window);
    // Pushes the question to the client with a sequence number and waits for its answer; nullopt when it has
    // gone or does not answer in time.
    std::optional<Json> askClient(Session& session, Json question);
    // The session that made the window, if any.
    std::shared_ptr<Session> ownerOf(platform::cg::WindowNumber window);
    std::optional<platform::cg::Event> callTap(const std::weak_ptr<Session>& session, std::uint64_t tap,
                                               platform::cg::EventType type,
                                               const platform::cg::Event& event);

    std::shared_ptr<platform::sim::Desktop> desk_;
    std::map<std::string, Handler, std::less<>> handlers_;

    std::mutex lock_;
    std::map<std::uint64_t, std::shared_ptr<Session>> sessions_;
    std::uint64_t nextSession_ = 1;
    std::set<platform::Pid> hung_;
    std::map<platform::Pid, std::shared_ptr<void>> exitWatches_;
    // Held while an installed application is checked and changed, so that two commands apply in turn.
    std::mutex installLock_;
    // Held while a change is put into an own window's image, so that changes of one image apply in turn.
    std::mutex imageLock_;
    // The buffers of own windows' images, used again for their changes.
    ImageBuffers imageBuffers_;
    // Each own window's image is numbered anew when it changes, so that a viewer fetches only new ones.
    std::map<platform::cg::WindowNumber, std::uint64_t> imageRevisions_;
    std::uint64_t nextImageRevision_ = 1;
};

} // namespace corvane::desk
