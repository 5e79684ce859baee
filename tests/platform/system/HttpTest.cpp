/*
 * Exercises platform::http against a local server. send is asynchronous: the transfer runs on a
 * background queue and the completion on the main queue, both driven by the virtual clock, so
 * sendAndWait checks that nothing completes before runUntilIdle. perform hands its Result back
 * directly. Each Result carries either a response or an error with an ErrorKind; the tests cover
 * status, large bodies, timeout, size limit, a closed port and requests refused before anything is
 * sent.
 */
#include "platform/system/Http.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/sim/VirtualScheduler.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using corvane::test::LoopbackServer;
using platform::http::ErrorKind;
using platform::http::Request;
using platform::http::Result;

namespace {

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { platform::installScheduler(clock); }
    void TearDown() override { platform::installScheduler(nullptr); }

    // Sends on the virtual clock and runs the queues: the transfer on the background queue, then the
    // completion on the main queue.
    Result sendAndWait(Request request) {
        std::optional<Result> result;
        // Records whether the completion ran on the main queue.
        bool onMain = false;
        platform::http::send(std::move(request), [&](const Result& r) {
            onMain = platform::dispatch::isMain();
            result = r;
        });
        EXPECT_FALSE(result) << "the completion never runs inside send";
        clock->runUntilIdle();
        EXPECT_TRUE(onMain);
        // If the completion never ran, a default Result comes back and the caller's assertions
        // fail instead of reading an empty optional.
        return result.value_or(Result{});
    }

    std::shared_ptr<platform::sim::VirtualScheduler> clock =
        std::make_shared<platform::sim::VirtualScheduler>();
};

TEST_F(HttpTest, PostsBodyAndHeadersAndHandsBackStatusAndBody) {
    LoopbackServer server([](const LoopbackServer::Received& r) {
        // Echoes the request body after a fixed prefix, showing that the non-ASCII body reached
        // the server and the reply came back unchanged.
        return LoopbackServer::Reply{.status = 200, .body = R"({"id":"R-1"} for )" + r.body};
    });
    const auto result = sendAndWait({.url = server.url("/api/report"),
                                     .method = "POST",
                                     .headers = {{"Content-Type", "text/plain; charset=utf-8"}},
                                     .body = "보고서 본문"});
    ASSERT_TRUE(result.response) << result.error->description;
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.response->status, 200);
    EXPECT_EQ(result.response->body, R"({"id":"R-1"} for 보고서 본문)");

    const auto seen = server.received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/api/report");
    // Header names are looked up in lowercase on the server side.
    EXPECT_EQ(seen[0].headers.at("content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(seen[0].body, "보고서 본문");
    // The request must carry no cookie.
    EXPECT_EQ(seen[0].headers.count("cookie"), 0u);
}

TEST_F(HttpTest, AnOtherStatusIsAnAnswerNotAnError) {
    LoopbackServer server([](const auto&) { return LoopbackServer::Reply{.status = 201, .body = "{}"}; });
    // With no method given, a GET is sent.
    const auto result = sendAndWait({.url = server.url()});
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->status, 201);
    EXPECT_EQ(server.received().at(0).method, "GET");
}

TEST_F(HttpTest, LargeBodiesGoOutWhole) {
    // 3 MiB; the server answers with the byte count it received, 3145728.
    const std::string big(3 * 1024 * 1024, 'x');
    LoopbackServer server([](const LoopbackServer::Received& r) {
        return LoopbackServer::Reply{.body = std::to_string(r.body.size())};
    });
    const auto result = sendAndWait({.url = server.url(), .method = "POST", .body = big});
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->body, std::to_string(big.size()));
}

TEST_F(HttpTest, AServerThatDoesNotAnswerTimesOut) {
    LoopbackServer server([](const auto&) { return LoopbackServer::Reply{.stall = true}; });
    const auto result = platform::http::perform({.url = server.url(), .timeout = 300ms});
    ASSERT_TRUE(result.error);
    EXPECT_FALSE(result.response);
    EXPECT_EQ(result.error->kind, ErrorKind::timedOut);
}

TEST_F(HttpTest, AnOversizedAnswerIsAbandoned) {
    LoopbackServer server([](const auto&) { return LoopbackServer::Reply{.body = std::string(5000, 'a')}; });
    // 4999 is one byte below the 5000-byte body and fails; 5000 fits exactly.
    const auto tooBig = platform::http::perform({.url = server.url(), .maxResponseBytes = 4999});
    ASSERT_TRUE(tooBig.error);
    EXPECT_EQ(tooBig.error->kind, ErrorKind::tooLarge);
    const auto fits = platform::http::perform({.url = server.url(), .maxResponseBytes = 5000});
    ASSERT_TRUE(fits.response);
    EXPECT_EQ(fits.response->body.size(), 5000u);
}

TEST_F(HttpTest, NobodyListeningCannotConnect) {
    std::string url;
    {
        // The server is destroyed at the end of this block, so nothing listens on its port when
        // the request goes out.
        LoopbackServer gone([](const auto&) { return LoopbackServer::Reply{}; });
        url = gone.url();
    }
    const auto result = platform::http::perform({.url = url, .timeout = 2s});
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, ErrorKind::cannotConnect);
}

TEST_F(HttpTest, RequestsThatCannotBeSentAreRefusedBeforeAnyTransfer) {
    LoopbackServer server([](const auto&) { return LoopbackServer::Reply{}; });
    const struct {
        const char* what;
        Request request;
    } cases[] = {
        {"a local file", {.url = "file:///etc/passwd"}},
        {"another scheme", {.url = "ftp://127.0.0.1/feed"}},
        {"not a URL", {.url = "http://"}},
        {"a header that splits the request",
         {.url = server.url(), .headers = {{"X-Note", "a\r\nInjected: yes"}}}},
        {"a header name with a colon", {.url = server.url(), .headers = {{"X:Y", "z"}}}},
        {"no method", {.url = server.url(), .method = ""}},
    };
    // Each request must fail as badRequest, and the server must see none of them.
    for (const auto& c : cases) {
        const auto result = platform::http::perform(c.request);
        ASSERT_TRUE(result.error) << c.what;
        EXPECT_EQ(result.error->kind, ErrorKind::badRequest) << c.what << ": " << result.error->description;
    }
    EXPECT_TRUE(server.received().empty());
}

} // namespace
