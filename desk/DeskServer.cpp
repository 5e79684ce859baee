/*
 * Serves the desk on a private Unix socket: start binds the socket and starts an acceptor thread,
 * which starts one thread per connection to read line-delimited JSON requests and answer them
 * through DeskService. A connection says hello once, either opening a session as its events
 * connection or joining one as a requests connection. A wake pipe lets stop and every ending
 * connection pull the acceptor out of poll, to exit or to join finished threads. connections_,
 * guarded by lock_, holds the live connections; stop shuts them all down, joins their threads and
 * ends every session.
 */
#include "desk/DeskServer.h"

#include "platform/dispatch/Thread.h"
#include "platform/system/SystemLog.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane::desk {

using namespace platform::desk;

namespace {

// Reads errno, so it must be built straight after the failing call, before anything else can
// change errno.
SocketError systemError(const std::string& what) {
    return SocketError(what + ": " + std::strerror(errno));
}

// Whether a desk answers on the socket at `path`.
bool someoneListens(const std::string& path) {
    // Only a live listener accepts the connect; a socket file left behind by a desk that died
    // fails it.
    try {
        LineSocket::connect(path);
        return true;
    } catch (const SocketError&) {
        return false;
    }
}

Json errorAnswer(const std::string& text) {
    return Json{{"ok", false}, {"error", text}};
}

} // namespace

DeskServer::DeskServer(std::shared_ptr<DeskService> service, std::string path, std::size_t maxQueued,
                       std::size_t maxConnections, std::chrono::milliseconds maxStall)
    : service_(std::move(service)), path_(std::move(path)), maxQueued_(maxQueued),
      maxConnections_(maxConnections), maxStall_(maxStall) {}

// stop returns at once when start never ran, so destroying an unstarted server is harmless.
DeskServer::~DeskServer() {
    stop();
}

void DeskServer::start() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, copied by the memcpy below, hence the
    // greater-or-equal.
    if (path_.size() >= sizeof address.sun_path) {
        throw SocketError("socket path too long: " + path_);
    }
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    struct stat existing {};
    // lstat, not stat, so a symbolic link at the path is refused rather than followed; a stale
    // socket is removed so bind can succeed.
    if (::lstat(path_.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            throw SocketError(path_ + " exists and is not a socket");
        }
        if (someoneListens(path_)) {
            throw SocketError("a desk is already serving " + path_);
        }
        ::unlink(path_.c_str());
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        throw systemError("socket");
    }
    // Nobody else may even connect: the file is made 0600 from the start.
    const mode_t before = ::umask(0177);
    const int bound = ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(before);
    // The error is built before close, so it carries the errno of the call that failed.
    if (bound != 0 || ::chmod(path_.c_str(), 0600) != 0 || ::listen(listenFd_, 64) != 0) {
        const SocketError error = systemError("cannot serve " + path_);
        ::close(listenFd_);
        listenFd_ = -1;
        throw error;
    }
    struct stat made {};
    // The inode lets stop tell this desk's socket file from one made later on the same path.
    if (::lstat(path_.c_str(), &made) == 0) {
        socketInode_ = made.st_ino;
    }
    // Woken to stop, and by every connection that ends.
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw systemError("pipe");
    }
    // A file kept in reserve so that when the process runs out of descriptors,
    // refuseForWantOfFiles can still accept and answer a waiting connection.
    spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    started_ = true;
    acceptor_ = platform::dispatch::Thread::start(
        "corvane.desk.accept", platform::dispatch::QoS::userInitiated, [this] { acceptLoop(); });
}

void DeskServer::stop() {
    if (!started_) {
        return;
    }
    // Cleared first so a second stop, or the destructor after stop, does nothing.
    started_ = false;
    {
        std::lock_guard held(lock_);
        // Set under lock_ so the acceptor, woken by the byte below, sees it when it checks.
        stopping_ = true;
    }
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write(wakePipe_[1], &byte, 1);
    // The acceptor is joined before the listening socket is closed, so it never polls a closed
    // descriptor.
    acceptor_->join();
    ::close(listenFd_);
    listenFd_ = -1;
    // Only the file this desk made: a desk started since on the same path keeps its socket.
    struct stat now {};
    if (::lstat(path_.c_str(), &now) == 0 && now.st_ino == socketInode_) {
        ::unlink(path_.c_str());
    }
    std::map<std::uint64_t, std::shared_ptr<Connection>> all;
    {
        std::lock_guard held(lock_);
        // Swapped out under the lock; all sockets are shut down first and joined after, so the
        // threads wind down together rather than one by one.
        all.swap(connections_);
    }
    for (auto& [id, c] : all) {
        c->socket->shutdown();
    }
    for (auto& [id, c] : all) {
        c->thread->join();
    }
    // Sessions end only after every connection thread has returned, so no request is still using
    // one.
    service_->endAllSessions();
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    if (spareFd_ >= 0) {
        ::close(spareFd_);
        spareFd_ = -1;
    }
}

// Collects the finished connections under the lock and joins them outside it; each has set done
// just before its last write, so the join returns promptly.
void DeskServer::reapFinished() {
    std::vector<std::shared_ptr<Connection>> finished;
    {
        std::lock_guard held(lock_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (it->second->done) {
                finished.push_back(it->second);
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : finished) {
        c->thread->join();
    }
}

void DeskServer::refuse(int fd, const std::string& why) {
    LineSocket socket(fd);
    socket.writeLine(errorAnswer("refused: " + why).dump());
    // Only the first refusal in a run is logged; the next accepted connection clears refusing_.
    if (!refusing_) {
        refusing_ = true;
        platform::system::log("Corvane: the desk refuses connections: " + why);
    }
}

void DeskServer::refuseForWantOfFiles() {
    // The waiting connection would keep the socket readable and this loop spinning: take it with the spare
    // file, tell it why, and keep the spare again.
    if (spareFd_ >= 0) {
        ::close(spareFd_);
        spareFd_ = -1;
    }
    // Accepts with the descriptor just freed by closing the spare.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
        refuse(fd, "the desk has no file left for another connection");
    }
    // The spare is reopened whether or not the accept worked, ready for the next shortage.
    spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0 && spareFd_ < 0) {
        // Nothing to take the connection with: wait for a connection to end rather than spin.
        pollfd wake{wakePipe_[0], POLLIN, 0};
        ::poll(&wake, 1, 100);
    }
}

void DeskServer::acceptLoop() {
    for (;;) {
        // The wake pipe is checked before the listening socket, so a stop wins over waiting
        // connections.
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            platform::system::log(std::string("Corvane: the desk stops accepting: ") + std::strerror(errno));
            return;
        }
        if (fds[1].revents) {
            char drained[64];
            // The pipe is non-blocking, so this empties it; many ended connections lead to one
            // reap.
            while (::read(wakePipe_[0], drained, sizeof drained) > 0) {
            }
            {
                std::lock_guard held(lock_);
                if (stopping_) {
                    return;
                }
            }
            reapFinished();
            continue;
        }
        // Other accept failures are simply retried on the next poll.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                refuseForWantOfFiles();
            }
            continue;
        }
        auto uid = peerUid(fd);
        // A peer whose user cannot be learned is refused like one of another user.
        if (!uid || !peerAllowed(*uid, ::getuid())) {
            LineSocket(fd).writeLine(errorAnswer("refused: the desk serves only its own user").dump());
            continue;
        }
        // Reaping first keeps connections that ended but were not yet joined from counting against
        // the limit.
        reapFinished();
        std::size_t open = 0;
        {
            std::lock_guard held(lock_);
            open = connections_.size();
        }
        // With maxConnections_ of 8 and 8 open, the ninth is answered with a refusal and dropped.
        if (open >= maxConnections_) {
            refuse(fd, "the desk serves at most " + std::to_string(maxConnections_) + " connections at once");
            continue;
        }
        refusing_ = false;
        auto socket = std::make_shared<LineSocket>(fd);
        // These bounds give the fellBehind and stalled results that serve reports.
        socket->queueWrites(maxQueued_, maxStall_);
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        std::lock_guard held(lock_);
        // A connection accepted while stop is under way gets no thread; the acceptor leaves.
        if (stopping_) {
            return;
        }
        connection->thread = platform::dispatch::Thread::start("corvane.desk.connection",
                                                               platform::dispatch::QoS::userInitiated,
                                                               [this, connection] { serve(connection); });
        connections_[nextConnection_++] = connection;
    }
}

// On an exception answerBytes is dropped, so the error line is not followed by a payload; the
// request's bytes are cleared either way so they never reach the next request.
bool DeskServer::answer(LineSocket& socket, DeskService::Peer& peer, const Json& request) {
    // Whatever goes wrong in answering (running out of memory, a text that is not UTF-8), only this request
    // fails.
    std::string text;
    try {
        text = service_->handle(peer, request).dump();
    } catch (const std::exception& e) {
        peer.answerBytes.reset();
        text = errorAnswer(std::string("the desk could not answer: ") + e.what()).dump();
    }
    peer.bytes.clear();
    const auto bytes = std::move(peer.answerBytes);
    return bytes ? socket.writeAnswer(text, *bytes) : socket.writeAnswer(text);
}

// A request line with a bytes count is followed by that many raw bytes: none means no count, read
// means they are in peer.bytes, refused means an oversized payload was skipped and the line
// framing still holds, gone means the connection cannot continue.
DeskServer::Bytes DeskServer::readBytes(LineSocket& socket, DeskService::Peer& peer, const Json& request) {
    peer.bytes.clear();
    const auto count = request.find(bytesKey);
    if (count == request.end()) {
        return Bytes::none;
    }
    if (!count->is_number_unsigned()) {
        // Nothing tells how many bytes follow: the connection cannot find its next line.
        socket.writeAnswer(
            errorAnswer("malformed request: \"bytes\" must be a count; the desk closes this connection")
                .dump());
        return Bytes::gone;
    }
    const std::uint64_t size = count->get<std::uint64_t>();
    if (size > maxPayloadBytes) {
        socket.writeAnswer(errorAnswer("request with " + std::to_string(size) + " bytes, more than " +
                                       std::to_string(maxPayloadBytes))
                               .dump());
        // Skipping the bytes keeps the connection in step, so only this request fails.
        return socket.skipBytes(size) ? Bytes::refused : Bytes::gone;
    }
    peer.bytes.resize(size);
    return socket.readBytes(peer.bytes) ? Bytes::read : Bytes::gone;
}

void DeskServer::serve(const std::shared_ptr<Connection>& connection) {
    LineSocket& socket = *connection->socket;
    socket.spinBeforeWaiting(platform::desk::requestSpin);
    DeskService::Peer peer;
    // peer.uid keeps its default when the peer's user cannot be learned.
    peer.uid = peerUid(socket.fd()).value_or(peer.uid);
    bool events = false;
    std::string line;
    for (;;) {
        const auto read = socket.readLine(line, maxRequestBytes);
        if (read == LineSocket::Read::closed) {
            break;
        }
        // Both results come from the write limits set by queueWrites; the client is logged, with
        // its pid once it has a session, and dropped.
        if (read == LineSocket::Read::fellBehind || read == LineSocket::Read::stalled) {
            const std::string pid =
                peer.session ? " (pid " + std::to_string(peer.session->pid) + ")" : std::string();
            platform::system::log(
                read == LineSocket::Read::fellBehind
                    ? "Corvane: the desk disconnects a client that fell behind" + pid + ": more than " +
                          std::to_string(maxQueued_) + " bytes were waiting for it"
                    : "Corvane: the desk disconnects a client that stopped reading" + pid +
                          ": it took nothing of its answer for " + std::to_string(maxStall_.count()) + " ms");
            break;
        }
        if (read == LineSocket::Read::tooLong) {
            socket.writeAnswer(
                errorAnswer("request larger than " + std::to_string(maxRequestBytes) + " bytes").dump());
            continue;
        }
        Json request;
        try {
            request = corvane::json::parseWithin(line, maxRequestBytes);
        } catch (const WireError& e) {
            socket.writeAnswer(errorAnswer(std::string("malformed request: ") + e.what()).dump());
            continue;
        }
        if (!request.is_object()) {
            socket.writeAnswer(errorAnswer("malformed request: not a JSON object").dump());
            continue;
        }
        // Bytes are read before the op is looked at, so every request, hello or answer included,
        // leaves the stream at the next line.
        const Bytes bytes = readBytes(socket, peer, request);
        if (bytes == Bytes::gone) {
            break;
        }
        if (bytes == Bytes::refused) {
            continue;
        }
        const auto op = request.find("op");
        const bool hello = op != request.end() && *op == "hello";
        // Answers count only on an events connection with a session; anything else is dropped, and
        // failures are swallowed since no reply is sent.
        if (op != request.end() && (*op == "tapAnswer" || *op == "axAnswer")) {
            // Answers to the desk's questions (its event taps', its windows' accessibility) come on the
            // client's events connection and get no answer.
            if (events && peer.session) {
                try {
                    service_->clientAnswer(*peer.session, request);
                } catch (const std::exception&) {
                }
            }
            continue;
        }
        if (!hello) {
            answer(socket, peer, request);
            continue;
        }
        try {
            // A second hello on one connection is refused; the session it already has stays.
            if (peer.session) {
                throw WireError("this connection has already said hello");
            }
            const std::string role = stringAt(request, "role");
            if (role == "events") {
                // The session gets this connection's socket, so the service can send events down
                // it.
                peer.session = service_->openSession(member(request, "app"), connection->socket);
                events = true;
                // Tap answers come seldom; this connection's reader sleeps at once.
                socket.spinBeforeWaiting(std::chrono::microseconds{0});
            } else if (role == "requests") {
                // A requests connection joins a session already opened by an events connection, by
                // its id.
                peer.session = service_->findSession(uintAt(request, "session"));
                if (!peer.session) {
                    throw WireError("no such session");
                }
            } else {
                throw WireError("unknown role \"" + role + "\"");
            }
            socket.writeAnswer(Json{{"ok", true}, {"session", peer.session->id}}.dump());
        } catch (const std::exception& e) {
            socket.writeAnswer(errorAnswer(e.what()).dump());
        }
    }
    // The client learns at once that the desk has let it go.
    socket.shutdown();
    // Only the events connection ends its session; a requests connection closing leaves the
    // session open.
    if (events && peer.session) {
        service_->endSession(peer.session);
    }
    // Set before the wake byte, so the acceptor finds it done when it reaps.
    connection->done = true;
    // The acceptor joins this thread and closes the socket now, not when the next client comes.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakePipe_[1], &byte, 1);
}

} // namespace corvane::desk
