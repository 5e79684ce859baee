#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace corvane::test {

namespace {
constexpr int pollSliceMs = 20;
// Caps for one request: 64 MiB of data and ten seconds of reading; a request still incomplete at
// either cap is dropped unanswered.
constexpr std::size_t requestLimit = 64 * 1024 * 1024;
constexpr auto readDeadline = std::chrono::seconds(10);

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Any status not listed still gets a reason phrase, so the status line always has three parts.
std::string reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

void sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE in the test process; the error
        // return then ends the loop.
        const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return; // the client went away
        }
        sent += static_cast<std::size_t>(n);
    }
}
} // namespace

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        throw std::runtime_error("loopback server: no socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose, and getsockname reads back the port it picked.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // On any failure the socket is closed before throwing, because a constructor that throws runs
    // no destructor.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last, after listener_ and port_ are set, because serve reads them.
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    // Each poll lasts at most 20 ms between checks of the flag, so the join waits for one slice
    // plus any handler call still in progress.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackServer::Received> LoopbackServer::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

void LoopbackServer::serve() {
    while (!stopping_) {
        pollfd wait{listener_, POLLIN, 0};
        if (::poll(&wait, 1, pollSliceMs) <= 0) {
            continue;
        }
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            // Clients are served one after another on this thread; the next accept waits until
            // this one is answered and closed.
            answer(client);
            ::close(client);
        }
    }
}

void LoopbackServer::answer(int client) {
    const auto deadline = std::chrono::steady_clock::now() + readDeadline;
    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t wanted = std::string::npos;
    Received request;
    // Reading stops on shutdown, at the deadline, at the size cap, or once the headers and the
    // declared body are all in.
    while (!stopping_ && std::chrono::steady_clock::now() < deadline && data.size() < requestLimit) {
        if (headerEnd != std::string::npos && data.size() >= wanted) {
            break;
        }
        pollfd wait{client, POLLIN, 0};
        if (::poll(&wait, 1, pollSliceMs) <= 0) {
            continue;
        }
        char buffer[65536];
        const auto n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        data.append(buffer, static_cast<std::size_t>(n));
        // Headers are parsed only once, when the blank line first appears; later reads only add
        // body bytes.
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::size_t lineEnd = data.find("\r\n");
            const std::string requestLine = data.substr(0, lineEnd);
            const auto firstSpace = requestLine.find(' ');
            request.method = requestLine.substr(0, firstSpace);
            // For the request line GET /feed HTTP/1.1, the method is GET and the target is the
            // text between the first and last space, /feed.
            request.target = requestLine.substr(firstSpace + 1, requestLine.rfind(' ') - firstSpace - 1);
            std::size_t at = lineEnd + 2;
            while (at < headerEnd) {
                const auto end = data.find("\r\n", at);
                const std::string line = data.substr(at, end - at);
                const auto colon = line.find(':');
                if (colon != std::string::npos) {
                    auto value = line.substr(colon + 1);
                    // Only leading spaces are trimmed from a value, names are stored in lower
                    // case, and a repeated name keeps its last value.
                    value.erase(0, value.find_first_not_of(' '));
                    request.headers[lower(line.substr(0, colon))] = value;
                }
                at = end + 2;
            }
            const auto length = request.headers.find("content-length");
            // wanted counts everything before the blank line, the four blank-line bytes and the
            // body. With the headers ending at offset 100 and a Content-Length of 5, it is 109.
            wanted = headerEnd + 4 + (length == request.headers.end() ? 0 : std::stoul(length->second));
        }
    }
    if (headerEnd == std::string::npos || data.size() < wanted) {
        return;
    }
    request.body = data.substr(headerEnd + 4, wanted - headerEnd - 4);
    {
        std::lock_guard guard(lock_);
        // The request is recorded before the handler runs, so received() lists it even when the
        // reply stalls.
        received_.push_back(request);
    }
    const Reply reply = handler_(request);
    if (reply.stall) {
        // A stalled reply keeps the connection open without sending anything until the server
        // stops.
        while (!stopping_) {
            ::poll(nullptr, 0, pollSliceMs);
        }
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    // Content-Length always comes from the body's size; the handler's own headers follow after it.
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    sendAll(client, head + "\r\n" + reply.body);
}

} // namespace corvane::test
