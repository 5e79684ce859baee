/*
 * Performs each HTTP request with its own libcurl easy handle, cleaned up on every return, and
 * collects the body into a string capped at the request's limit. perform validates the method and
 * headers, configures the transfer, runs it synchronously and maps libcurl's codes to ErrorKind
 * values. send runs perform on a background queue and posts the result back to the main queue.
 */
#include "platform/system/Http.h"

#include "platform/dispatch/Dispatch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform::http {

namespace {

// libcurl's global set-up is not thread-safe; it runs once, before the first transfer.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The write callback's state: overflowed tells an abort made here apart from libcurl's other write
// errors.
struct Body {
    std::string bytes;
    std::size_t limit = 0;
    bool overflowed = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t length = size * count;
    // With a 65536-byte limit, 60000 bytes held and a chunk of 8000 arriving, 68000 exceeds the
    // limit, so none of that chunk is kept.
    if (body->bytes.size() + length > body->limit) {
        body->overflowed = true;
        return 0; // a short count makes libcurl abandon the transfer
    }
    body->bytes.append(data, length);
    return length;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

ErrorKind kindOf(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return ErrorKind::badRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return ErrorKind::cannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return ErrorKind::timedOut;
    case CURLE_FILESIZE_EXCEEDED:
        return ErrorKind::tooLarge;
    default:
        return ErrorKind::transport;
    }
}

Result failure(ErrorKind kind, std::string description) {
    return Result{std::nullopt, Error{kind, std::move(description)}};
}

} // namespace

Result perform(const Request& request) {
    initialiseOnce();
    if (request.method.empty()) {
        return failure(ErrorKind::badRequest, "no method");
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        return failure(ErrorKind::transport, "cannot create a transfer");
    }
    CURL* e = easy.get();
    // Zeroed so that an empty buffer after a failure means libcurl wrote no text, and its generic
    // message is used instead.
    char errorText[CURL_ERROR_SIZE] = {};
    Body body{.limit = request.maxResponseBytes};

    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its 3xx status comes back as the response.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Worker threads must not get SIGALRM from libcurl's resolver time-outs.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The connect phase gets the same limit as the whole transfer, so connecting alone may use all
    // of it.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // Refuses early an answer whose announced size is too large; appendBody catches answers that
    // announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
    // Any other combination, including a GET with a body, sends the body with the method as a
    // custom request; libcurl reads the body from request's own buffer, which outlives the
    // transfer.
    if (request.method == "GET" && request.body.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    // Without "Expect:" libcurl waits for a "100 Continue" before sending a large body.
    std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Expect:"));
    if (!headers) {
        return failure(ErrorKind::transport, "out of memory");
    }
    for (const auto& [name, value] : request.headers) {
        // An empty name, a colon in the name or a line break anywhere would break or split the
        // header line, so the request is refused before anything is sent.
        if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos) {
            return failure(ErrorKind::badRequest, "malformed header: " + name);
        }
        // Appending to a list that has a head keeps the head.
        if (!curl_slist_append(headers.get(), (name + ": " + value).c_str())) {
            return failure(ErrorKind::transport, "out of memory");
        }
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode code = curl_easy_perform(e);
    // Checked before the code, because the abort in appendBody surfaces from libcurl as a plain
    // write error.
    if (body.overflowed) {
        return failure(ErrorKind::tooLarge,
                       "answer larger than " + std::to_string(request.maxResponseBytes) + " bytes");
    }
    if (code != CURLE_OK) {
        return failure(kindOf(code), errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
    }
    Response response;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(body.bytes);
    return Result{std::move(response), std::nullopt};
}

void send(Request request, Completion completion) {
    using namespace platform::dispatch;
    async(globalQueue(QoS::userInitiated),
          [request = std::move(request), completion = std::move(completion)]() mutable {
              // The result is shared with the main-queue task rather than copied, so a large body
              // is not duplicated.
              auto result = std::make_shared<Result>(perform(request));
              async(mainQueue(), [result, completion = std::move(completion)] {
                  if (completion) {
                      completion(*result);
                  }
              });
          });
}

} // namespace platform::http
