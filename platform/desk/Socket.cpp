/*
 * Finds the desk's socket path and checks who is on the other end, and implements LineSocket,
 * which carries newline-ended lines that may be followed by raw bytes. Reads use buffer_ from
 * start_ on: readLine, readBytes and skipBytes take from the buffer and call fill for more. fill
 * first spins without blocking, then, once queueWrites has run, waits in awaitInput, where the
 * reading thread also sends queued output. Writers append to queued_ under writeLock_, send what
 * the socket takes at once, and wake that poll through the eventfd wake_. Without queueWrites,
 * writes block in sendAll instead. writeAnswer holds the reading thread until its answer is sent
 * or stalls, and letGo ends all output for a client that fell behind.
 */
#include "platform/desk/Socket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace platform::desk {

namespace {

std::optional<std::string> ownVariable(const char* name) {
    // Reads this process's own environment; none when the variable is unset.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

std::string socketPathOf(const std::function<std::optional<std::string>(const char*)>& variable) {
    // An empty value counts as unset. Example: with no CORVANE_DESK and
    // XDG_RUNTIME_DIR=/run/user/1000, the result is /run/user/1000/corvane-desk.sock.
    if (const auto desk = variable(socketEnvironmentVariable); desk && !desk->empty()) {
        return *desk;
    }
    if (const auto runtime = variable("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
        return *runtime + "/corvane-desk.sock";
    }
    // The uid comes from this process even when `variable` describes another environment.
    return "/tmp/corvane-desk-" + std::to_string(getuid()) + ".sock";
}

std::string defaultSocketPath() {
    return socketPathOf([](const char* name) {
        // Hides CORVANE_DESK, so only the runtime-directory or /tmp fallback can answer.
        return std::string_view(name) == socketEnvironmentVariable ? std::nullopt : ownVariable(name);
    });
}

std::string resolveSocketPath(const std::optional<std::string>& given) {
    // A non-empty explicit path wins over the environment.
    if (given && !given->empty()) {
        return *given;
    }
    return socketPathOf(ownVariable);
}

bool peerAllowed(uid_t peer, uid_t own) {
    return peer == own;
}

std::optional<uid_t> peerUid(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    // A short answer from SO_PEERCRED counts as failure, just as a failed call does.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) {
        return std::nullopt;
    }
    return cred.uid;
}

std::size_t raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    // Raises the soft limit only when it is below the hard limit. If setrlimit fails, the
    // unchanged current limit is reported; an unlimited one is reported as SIZE_MAX.
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(limit.rlim_cur);
}

LineSocket::~LineSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (wake_ >= 0) {
        ::close(wake_);
    }
}

void LineSocket::queueWrites(std::size_t cap, std::chrono::milliseconds stall) {
    std::lock_guard held(writeLock_);
    // The eventfd is made once; calling again only updates the cap and stall. Non-blocking, so
    // reading or writing it never waits.
    if (wake_ < 0) {
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    queueCap_ = cap;
    stall_ = stall;
}

void LineSocket::sendQueued() {
    while (queuedSent_ < queued_.size()) {
        // Never blocks. EINTR retries, EAGAIN stops quietly, and any other error marks broken_ for
        // the reader and writeAnswer to see.
        const ssize_t n = ::send(fd_, queued_.data() + queuedSent_, queued_.size() - queuedSent_,
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            broken_ = true;
        }
        if (n <= 0) {
            break; // full, or gone: the reader finds out
        }
        queuedSent_ += static_cast<std::size_t>(n);
        sentTotal_ += static_cast<std::uint64_t>(n);
    }
    // Compaction: the queue is cleared once all of it is sent, and its sent prefix is erased only
    // once more than half is sent. Example: 100 bytes queued and 60 sent erases 60 bytes; with 30
    // sent, nothing moves yet.
    if (queuedSent_ == queued_.size()) {
        queued_.clear();
        queuedSent_ = 0;
    } else if (queuedSent_ > queued_.size() / 2) {
        queued_.erase(0, queuedSent_);
        queuedSent_ = 0;
    }
}

std::size_t LineSocket::pushesWaiting() const {
    const std::size_t waiting = queued_.size() - queuedSent_;
    // Only the unsent part of the current answer is subtracted. Example: sentTotal_ 1000, 300 push
    // bytes then a 500-byte answer (answerEnd_ 1800), then 50 more push bytes gives 850 waiting.
    // answerLeft is min(500, 800) = 500, so 350 push bytes count.
    const std::uint64_t answerLeft =
        answerEnd_ > sentTotal_ ? std::min<std::uint64_t>(answerSize_, answerEnd_ - sentTotal_) : 0;
    return waiting - static_cast<std::size_t>(answerLeft);
}

void LineSocket::letGo(bool stalled) {
    fellBehind_ = true;
    stalled_ = stalled;
    // Swapping with an empty string frees the queue's memory, not just its contents. Zeroing
    // answerSize_ keeps pushesWaiting from subtracting an answer that is gone.
    std::string().swap(queued_);
    queuedSent_ = 0;
    answerSize_ = 0;
    const std::uint64_t one = 1;
    // Makes a poll in awaitInput or writeAnswer on another thread return, so it notices
    // fellBehind_.
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

std::optional<LineSocket::Read> LineSocket::awaitInput() {
    for (;;) {
        bool waiting = false;
        {
            std::lock_guard held(writeLock_);
            // Checked on every pass, so a letGo from a writer thread is reported at the reader's
            // next wake-up.
            if (fellBehind_) {
                return stalled_ ? Read::stalled : Read::fellBehind;
            }
            sendQueued();
            waiting = !queued_.empty();
        }
        // POLLOUT is asked for only while bytes wait, else poll would return at once on every
        // pass. No timeout: writers and letGo wake it through wake_.
        pollfd fds[2] = {{fd_, static_cast<short>(POLLIN | (waiting ? POLLOUT : 0)), 0}, {wake_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt; // the read that follows reports the failure
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            // Reading the eventfd resets its counter, so it does not stay readable.
            [[maybe_unused]] const auto got = ::read(wake_, &count, sizeof count);
        }
        // Any input, hang-up or error returns nothing; fill's recv that follows then reads the
        // data or reports the end.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            return std::nullopt;
        }
    }
}

std::unique_ptr<LineSocket> LineSocket::connect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Needs room for the terminating NUL, which the memcpy below copies along with the path.
    if (path.size() >= sizeof address.sun_path) {
        throw SocketError("socket path too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw SocketError(std::string("socket: ") + std::strerror(errno));
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved because close may change it before the message is built.
        const int error = errno;
        ::close(fd);
        throw SocketError("cannot connect to " + path + ": " + std::strerror(error));
    }
    return std::make_unique<LineSocket>(fd);
}

bool LineSocket::spinForInput() {
    // Spinning is off until spinBeforeWaiting sets a positive span.
    if (spin_.count() <= 0) {
        return false;
    }
    if (wake_ >= 0) {
        // Bytes waiting to go out are sent by awaitInput; do not hold them back by spinning.
        std::lock_guard held(writeLock_);
        if (fellBehind_ || !queued_.empty()) {
            return false;
        }
    }
    const auto until = std::chrono::steady_clock::now() + spin_;
    char chunk[65536];
    do {
        // A busy loop of non-blocking reads until the deadline. The first data returns at once, so
        // the caller searches it before reading more.
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        // On end of stream or a hard error, gives up spinning, so the blocking recv in fill sees
        // and reports it.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return false; // the blocking read reports the end
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

LineSocket::Read LineSocket::readLine(std::string& line, std::size_t cap) {
    bool skipping = false;
    // Bytes after start_ already searched: a long line is searched once, not again after every piece.
    std::size_t searched = 0;
    for (;;) {
        // Searches only bytes not searched on an earlier pass of this call.
        const std::size_t newline = buffer_.find('\n', start_ + searched);
        if (newline != std::string::npos) {
            const std::size_t length = newline - start_;
            // Once skipping, the newline found ends the tail of an oversized line, which is
            // reported tooLong and not copied.
            const bool tooLong = skipping || length > cap;
            if (!tooLong) {
                line.assign(buffer_, start_, length);
            }
            start_ = newline + 1;
            // A drained buffer is reset so it does not grow over the connection's life.
            if (start_ == buffer_.size()) {
                buffer_.clear();
                start_ = 0;
            }
            return tooLong ? Read::tooLong : Read::line;
        }
        // Example: cap 1 MiB and 1.2 MiB waiting with no newline. The bytes are dropped and
        // skipping set, so memory stays near the cap while the line's end is sought.
        if (buffer_.size() - start_ > cap) {
            // Keep no more of an oversized line than it takes to find its end.
            skipping = true;
            buffer_.clear();
            start_ = 0;
        } else if (start_ > 0) {
            // Shifts out consumed lines before reading more, so `searched` stays relative to the
            // start.
            buffer_.erase(0, start_);
            start_ = 0;
        }
        searched = buffer_.size() - start_;
        if (auto end = fill()) {
            return *end;
        }
    }
}

std::optional<LineSocket::Read> LineSocket::fill() {
    for (;;) {
        // Spun input has been appended; nullopt sends the caller back to look at the buffer.
        if (spinForInput()) {
            return std::nullopt;
        }
        if (wake_ >= 0) {
            // A Read from awaitInput (fellBehind or stalled) ends the read; nullopt means input is
            // ready or poll failed, and the recv below handles both.
            if (const auto end = awaitInput()) {
                return end;
            }
        }
        char chunk[65536];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero (the peer closed, or shutdown was called) and errors both end the read as closed.
        if (got <= 0) {
            return Read::closed;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return std::nullopt;
    }
}

std::size_t LineSocket::takeBuffered(std::uint8_t* out, std::size_t count) {
    // Takes no more than is buffered past start_; a null `out` discards, which skipBytes relies
    // on.
    const std::size_t taken = std::min(count, buffer_.size() - start_);
    if (out) {
        std::memcpy(out, buffer_.data() + start_, taken);
    }
    start_ += taken;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return taken;
}

bool LineSocket::readBytes(std::span<std::uint8_t> out) {
    std::size_t done = takeBuffered(out.data(), out.size());
    while (done < out.size()) {
        // fill returns a value only when the read has ended, so the bytes cannot all come.
        if (fill()) {
            return false;
        }
        done += takeBuffered(out.data() + done, out.size() - done);
    }
    return true;
}

bool LineSocket::skipBytes(std::size_t count) {
    std::size_t done = takeBuffered(nullptr, count);
    while (done < count) {
        if (fill()) {
            return false;
        }
        done += takeBuffered(nullptr, count - done);
    }
    return true;
}

namespace {

// Sends all of `size` bytes, waiting as long as the other end takes them; false when it has gone.
bool sendAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t sent = 0;
    while (sent < size) {
        // Blocks until the peer takes the bytes. MSG_NOSIGNAL turns a closed peer into a failed
        // send instead of SIGPIPE.
        const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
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

} // namespace

void LineSocket::enqueue(const std::string& text, std::span<const std::uint8_t> bytes) {
    // Text, newline and bytes go into the queue together under the lock, so no other writer's
    // frame lands between them.
    queued_.reserve(queued_.size() + text.size() + 1 + bytes.size());
    queued_.append(text);
    queued_.push_back('\n');
    queued_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    sendQueued();
}

bool LineSocket::writeAnswer(const std::string& text, std::span<const std::uint8_t> bytes) {
    std::unique_lock held(writeLock_);
    if (wake_ < 0) {
        // Without queued writes, an answer is an ordinary blocking frame. The lock is dropped
        // first because writeFrame takes the same non-recursive mutex.
        held.unlock();
        return writeFrame(text, bytes);
    }
    if (fellBehind_) {
        return false;
    }
    answerSize_ = text.size() + 1 + bytes.size();
    // Counts the bytes already queued ahead of the answer. Example: sentTotal_ 1000, 300 unsent
    // and a 500-byte answer give answerEnd_ 1800.
    answerEnd_ = sentTotal_ + (queued_.size() - queuedSent_) + answerSize_;
    enqueue(text, bytes);
    // The answer's reader sets the pace: it may take as long as it likes, as long as it keeps taking bytes.
    auto progressed = std::chrono::steady_clock::now();
    std::uint64_t sentBefore = sentTotal_;
    while (sentTotal_ < answerEnd_ && !broken_ && !fellBehind_) {
        // The rest of the stall span since the last progress; a negative rest is clamped to zero,
        // so poll returns at once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            stall_ - (std::chrono::steady_clock::now() - progressed));
        // Unlocked while polling, so pushers can queue and letGo can run meanwhile.
        held.unlock();
        pollfd fds[2] = {{fd_, POLLOUT, 0}, {wake_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(wake_, &count, sizeof count);
        }
        held.lock();
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR))) {
            broken_ = true;
        }
        sendQueued();
        const auto now = std::chrono::steady_clock::now();
        // Any bytes taken reset the stall clock; only a reader that takes nothing for the whole
        // span is let go, as stalled.
        if (sentTotal_ > sentBefore) {
            sentBefore = sentTotal_;
            progressed = now;
        } else if (now - progressed >= stall_ && !fellBehind_) {
            letGo(true);
        }
    }
    return !broken_ && !fellBehind_;
}

bool LineSocket::writeFrame(const std::string& text, std::span<const std::uint8_t> bytes) {
    std::lock_guard held(writeLock_);
    if (wake_ >= 0) {
        if (fellBehind_) {
            return false;
        }
        // When bytes were already waiting, the reader is already polling for POLLOUT and needs no
        // wake-up.
        const bool wasEmpty = queued_.empty();
        enqueue(text, bytes);
        // The cap is checked after enqueueing and counts pushes only, not the answer in flight.
        if (pushesWaiting() > queueCap_) {
            letGo(false);
            return false;
        }
        // enqueue may have sent everything already, leaving nothing for the reader to do.
        if (!wasEmpty || queued_.empty()) {
            return true; // the reader already sends for it, or nothing waits
        }
        // Tell the reader: there is something to send.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        return true;
    }
    // Text and bytes are sent in two calls, but the lock held throughout keeps other writers out
    // between them.
    std::string out;
    out.reserve(text.size() + 1);
    out.append(text);
    out.push_back('\n');
    return sendAll(fd_, out.data(), out.size()) && sendAll(fd_, bytes.data(), bytes.size());
}

void LineSocket::shutdown() {
    ::shutdown(fd_, SHUT_RDWR);
}

} // namespace platform::desk
