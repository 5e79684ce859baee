#pragma once

#include "desk/DeskService.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::dispatch {
class Thread;
}

// Serves a DeskService on a Unix-domain socket: mode 0600, only the desk's own user, one thread per
// connection, and a bad request is answered with an error without ending the connection or the desk. No
// client makes the desk wait: what a client does not read waits in its own queue, and a client more than
// `maxQueued` bytes of pushes behind is disconnected. An answer, however large, goes out at the pace its
// client reads it, and the connection's next request is read once it is out; a client that takes nothing of
// its answer for `maxStall` is disconnected. At most `maxConnections` connections are served at once, and
// one that comes when the process has no file left for it: further ones are told so and closed, and a
// connection that ends gives back its thread and files at once.
namespace corvane::desk {

// Far more than the programs on one desk use (a few connections each), far fewer threads than a process
// may have.
inline constexpr std::size_t defaultMaxConnections = 2048;

class DeskServer {
public:
    DeskServer(std::shared_ptr<DeskService> service, std::string path,
               std::size_t maxQueued = platform::desk::maxQueuedBytes,
               std::size_t maxConnections = defaultMaxConnections,
               std::chrono::milliseconds maxStall = platform::desk::maxAnswerStall);
    ~DeskServer();
    DeskServer(const DeskServer&) = delete;
    DeskServer& operator=(const DeskServer&) = delete;

    // Binds and starts accepting. SocketError when the path is taken by a running desk or cannot be bound;
    // a stale socket file of a desk that is gone is replaced.
    void start();
    // Stops accepting, ends every connection and session, removes the socket file.
    void stop();
    const std::string& path() const { return path_; }

private:
    struct Connection {
        std::shared_ptr<platform::desk::LineSocket> socket;
        std::shared_ptr<platform::dispatch::Thread> thread;
        std::atomic<bool> done{false};
    };

    void acceptLoop();
    void serve(const std::shared_ptr<Connection>& connection);
    // Answers the request and writes the answer with its raw bytes; false when the client has gone.
    bool answer(platform::desk::LineSocket& socket, DeskService::Peer& peer, const Json& request);
    // Reads the raw bytes that a request line announces into peer.bytes. An announcement that is too large
    // is answered with an error and its bytes skipped (refused); one that is malformed is answered so and
    // ends the connection (gone), as does a client that ends before its bytes came.
    enum class Bytes { none, read, refused, gone };
    Bytes readBytes(platform::desk::LineSocket& socket, DeskService::Peer& peer, const Json& request);
    void reapFinished();
    // Tells a connection the desk does not serve why, and closes it; logs when refusing begins.
    void refuse(int fd, const std::string& why);
    // Accepts and refuses one connection while the process has no file to spare.
    void refuseForWantOfFiles();

    std::shared_ptr<DeskService> service_;
    std::string path_;
    std::size_t maxQueued_;
    std::size_t maxConnections_;
    std::chrono::milliseconds maxStall_;
    // Held in reserve, so that a connection can still be accepted and told why when no file is left.
    int spareFd_ = -1;
    bool refusing_ = false;
    int listenFd_ = -1;
    ino_t socketInode_ = 0;
    int wakePipe_[2] = {-1, -1};
    bool started_ = false;
    std::shared_ptr<platform::dispatch::Thread> acceptor_;

    std::mutex lock_;
    std::map<std::uint64_t, std::shared_ptr<Connection>> connections_;
    std::uint64_t nextConnection_ = 1;
    bool stopping_ = false;
};

} // namespace corvane::desk
