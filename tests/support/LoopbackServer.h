#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::test {

// A tiny HTTP/1.1 server on 127.0.0.1 (a port the kernel picks) for tests of the HTTP client: one
// connection at a time, one request per connection, answered by the handler. It never listens beyond the
// loopback interface, and every wait is bounded so that the destructor returns promptly.
//
// It runs on a std::thread of its own on purpose: it is not product code, and it must keep serving while
// the virtual-time harness runs the client's queues on the test thread.
class LoopbackServer {
public:
    struct Received {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // Read the request, then answer nothing until the server stops (for time-outs).
        bool stall = false;
    };
    using Handler = std::function<Reply(const Received&)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path = "/") const;
    // Every request received so far, in order.
    std::vector<Received> received() const;

private:
    void serve();
    void answer(int client);

    Handler handler_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    std::vector<Received> received_;
    std::thread thread_;
};

} // namespace corvane::test
