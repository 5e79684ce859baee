#include "platform/desk/Socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::desk {

std::string defaultSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        return std::string(runtime) + "/corvane-desk.sock";
    }
    return "/tmp/corvane-desk-" + std::to_string(getuid()) + ".sock";
}

std::string resolveSocketPath(const std::optional<std::string>& given) {
    if (given && !given->empty()) {
        return *given;
    }
    const char* env = std::getenv(socketEnvironmentVariable);
    if (env && *env) {
        return env;
    }
    return defaultSocketPath();
}

bool peerAllowed(uid_t peer, uid_t own) {
    return peer == own;
}

std::optional<uid_t> peerUid(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) {
        return std::nullopt;
    }
    return cred.uid;
}

LineSocket::~LineSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::unique_ptr<LineSocket> LineSocket::connect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        throw SocketError("socket path too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw SocketError(std::string("socket: ") + std::strerror(errno));
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        throw SocketError("cannot connect to " + path + ": " + std::strerror(error));
    }
    return std::make_unique<LineSocket>(fd);
}

LineSocket::Read LineSocket::readLine(std::string& line, std::size_t cap) {
    bool skipping = false;
    for (;;) {
        const std::size_t newline = buffer_.find('\n', start_);
        if (newline != std::string::npos) {
            const std::size_t length = newline - start_;
            const bool tooLong = skipping || length > cap;
            if (!tooLong) {
                line.assign(buffer_, start_, length);
            }
            start_ = newline + 1;
            if (start_ == buffer_.size()) {
                buffer_.clear();
                start_ = 0;
            }
            return tooLong ? Read::tooLong : Read::line;
        }
        if (buffer_.size() - start_ > cap) {
            // Keep no more of an oversized line than it takes to find its end.
            skipping = true;
            buffer_.clear();
            start_ = 0;
        } else if (start_ > 0) {
            buffer_.erase(0, start_);
            start_ = 0;
        }
        char chunk[65536];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return Read::closed;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
}

bool LineSocket::writeLine(const std::string& text) {
    std::lock_guard held(writeLock_);
    std::string out = text;
    out.push_back('\n');
    std::size_t sent = 0;
    while (sent < out.size()) {
        const ssize_t n = ::send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void LineSocket::shutdown() {
    ::shutdown(fd_, SHUT_RDWR);
}

} // namespace platform::desk
