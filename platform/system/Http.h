#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// HTTP requests over libcurl. Each request is a fresh, ephemeral transfer: no cookies, no cache, no
// credentials carried over, no redirects followed, only http and https.
namespace platform::http {

struct Request {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The whole exchange, connecting included, must end within this time.
    std::chrono::milliseconds timeout{30'000};
    // An answer whose body would grow beyond this many bytes is abandoned with `tooLarge`.
    std::size_t maxResponseBytes = 8 * 1024 * 1024;
};

struct Response {
    long status = 0;
    std::string body;
};

enum class ErrorKind {
    badRequest,    // the URL or method cannot be sent (malformed, another scheme)
    cannotConnect, // no server answered at that address
    timedOut,      // the time-out passed before the answer was complete
    tooLarge,      // the answer's body exceeds maxResponseBytes
    transport,     // any other failure on the way
};

struct Error {
    ErrorKind kind = ErrorKind::transport;
    std::string description;
};

// Exactly one of the two is set.
struct Result {
    std::optional<Response> response;
    std::optional<Error> error;
};

using Completion = std::function<void(const Result&)>;

// Runs the request to its end on the calling thread. Never on the main thread: it blocks for up to the
// time-out.
Result perform(const Request& request);

// Runs the request on a background queue and hands the result to `completion` on the main queue.
void send(Request request, Completion completion);

} // namespace platform::http
