// The desk's socket: who may connect, what a bad request gets, and the serve program's life.
#include "DeskFixture.h"

#include "desk/Ctl.h"
#include "platform/desk/ImageArea.h"
#include "platform/desk/Socket.h"
#include "platform/system/SystemLog.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

// Declared here so that posix_spawn in the serve test can hand this process's own environment to
// the child program.
extern char** environ;

namespace corvane::test {
namespace {

using platform::desk::Json;
using platform::desk::LineSocket;
// Reuses DeskFixture's running server, service and socket path, and can swap in a server with
// other limits for tests that need small ones.
class DeskServerTest : public DeskFixture {
protected:
    // Serves the same desktop anew with other limits.
    void restartServer(std::size_t maxQueued, std::size_t maxConnections = desk::defaultMaxConnections,
                       std::chrono::milliseconds maxStall = platform::desk::maxAnswerStall) {
        // The old server stops first because a second server on a path another still serves throws
        // SocketError from start, as ASecondDeskOnTheSamePathIsRefused shows.
        server->stop();
        // The same service object is passed in, so the desktop and its clients carry over and only
        // the queue bytes, connection count and answer stall limit change.
        server = std::make_unique<desk::DeskServer>(service, socketPath, maxQueued, maxConnections, maxStall);
        server->start();
    }
};

// The lines the desk logs while it lives.
class CapturedLog {
public:
    // The constructor installs its own sink and keeps what setLogSink returns, so the destructor
    // can put that sink back. Tests reset the pointer right after reading so later lines go to the
    // old sink.
    CapturedLog()
        : previous_(platform::system::setLogSink([this](std::string_view line) {
              // The sink can be called from the server's threads while the test calls lines(), so
              // both sides take the same mutex.
              std::lock_guard held(lock_);
              lines_.emplace_back(line);
          })) {}
    ~CapturedLog() { platform::system::setLogSink(previous_); }
    std::vector<std::string> lines() const {
        std::lock_guard held(lock_);
        // Returns a copy made under the lock, so the caller can inspect it while logging goes on.
        return lines_;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    platform::system::LogSink previous_;
};

// Sends one line and reads exactly one answer line. The false argument asks parse not to throw on
// bad text, so a garbled answer fails an is_object or value check instead of ending the test.
Json ask(LineSocket& socket, const std::string& line) {
    EXPECT_TRUE(socket.writeLine(line));
    std::string answer;
    EXPECT_EQ(socket.readLine(answer, platform::desk::maxAnswerBytes), LineSocket::Read::line);
    return Json::parse(answer, nullptr, false);
}

// peerAllowed grants only equal uids, and root gets no exception either way: a root peer is
// refused by a desk run as 1000, and a root desk refuses peer 1000.
TEST(PeerCheck, OnlyTheDesksOwnUserMayConnect) {
    struct Case {
        uid_t peer;
        uid_t own;
        bool allowed;
    };
    for (const Case& c : {Case{1000, 1000, true}, Case{1001, 1000, false}, Case{0, 1000, false},
                          Case{1000, 0, false}, Case{0, 0, true}}) {
        EXPECT_EQ(platform::desk::peerAllowed(c.peer, c.own), c.allowed) << c.peer << " " << c.own;
    }
    int pair[2];
    // The two ends of a socketpair made in this process must report this process's own uid as the
    // peer.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(platform::desk::peerUid(pair[0]), ::getuid());
    ::close(pair[0]);
    ::close(pair[1]);
}

// Precedence traced: with XDG_RUNTIME_DIR set and no socket variable, the path lies in that
// folder. The variable then overrides it, and an explicit option overrides both. With neither set,
// the path falls back to /tmp, named by the uid.
TEST(SocketPath, OptionThenEnvironmentThenRuntimeFolder) {
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1234", 1);
    ::unsetenv(platform::desk::socketEnvironmentVariable);
    EXPECT_EQ(platform::desk::resolveSocketPath(std::nullopt), "/run/user/1234/corvane-desk.sock");
    ::setenv(platform::desk::socketEnvironmentVariable, "/tmp/elsewhere.sock", 1);
    EXPECT_EQ(platform::desk::resolveSocketPath(std::nullopt), "/tmp/elsewhere.sock");
    EXPECT_EQ(platform::desk::resolveSocketPath("/tmp/given.sock"), "/tmp/given.sock");
    ::unsetenv(platform::desk::socketEnvironmentVariable);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(platform::desk::resolveSocketPath(std::nullopt),
              "/tmp/corvane-desk-" + std::to_string(::getuid()) + ".sock");
}

TEST_F(DeskServerTest, TheSocketIsForItsUserOnly) {
    struct stat info {};
    // lstat reports the path itself, so the type check cannot be satisfied through a link. The
    // mode mask must leave read and write for the owner only.
    ASSERT_EQ(::lstat(socketPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DeskServerTest, BadRequestsAreAnsweredAndTheDeskKeepsServing) {
    auto socket = LineSocket::connect(socketPath);
    // Each pair is a request line and a substring that its error text must contain. The last
    // request is maxRequestBytes plus 10 bytes of 'x', a single line that is too long.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"this is not json", "malformed request"},
        {"[1, 2, 3]", "malformed request"},
        {R"({"no": "op"})", "missing key op"},
        {R"({"op": "fly"})", "unknown request"},
        {R"({"op": "axCopyAttribute"})", "missing"},
        {R"({"op": "axCopyAttribute", "element": [1, 501], "attribute": "AXTitle"})", "an element is"},
        {R"({"op": "cgSetWindowFrame", "window": 101, "frame": [0, 0, 1, 1]})", "registered client"},
        {R"({"op": "setFrame", "number": -1})", "number: integer out of range"},
        {R"({"op": "hello", "role": "requests", "session": 12345})", "no such session"},
        {std::string(platform::desk::maxRequestBytes + 10, 'x'), "request larger than"},
    };
    // All cases go over one connection in order, so each error answer must leave that connection
    // usable for the next case.
    for (const auto& [request, error] : cases) {
        const Json answer = ask(*socket, request);
        ASSERT_TRUE(answer.is_object()) << request.substr(0, 80);
        // The default of true means an answer without an ok key also fails this check.
        EXPECT_EQ(answer.value("ok", true), false) << request.substr(0, 80);
        EXPECT_NE(answer.value("error", std::string()).find(error), std::string::npos)
            << request.substr(0, 80) << " -> " << answer.dump();
    }
    // The same connection, and a new one, still work.
    EXPECT_EQ(ask(*socket, R"({"op": "ping"})").value("ok", false), true);
    // ctl opens a connection of its own, showing that new connections are still accepted.
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
}

TEST_F(DeskServerTest, RawBytesAfterARequestAreReadOrSkippedAndTheConnectionGoesOn) {
    auto socket = LineSocket::connect(socketPath);
    // Bytes a request does not use, with a newline among them: read as bytes, not as a line.
    const std::vector<std::uint8_t> bytes{'{', '\n', 0, 0xFF, '\n'};
    // writeFrame sends the request line followed directly by the raw bytes.
    ASSERT_TRUE(socket->writeFrame(R"({"op": "ping", "bytes": 5})", bytes));
    std::string answer;
    ASSERT_EQ(socket->readLine(answer, platform::desk::maxAnswerBytes), LineSocket::Read::line);
    EXPECT_EQ(Json::parse(answer).value("ok", false), true) << answer;
    // More than a request may carry: refused and skipped.
    const std::string tooMany = std::to_string(platform::desk::maxPayloadBytes + 1);
    ASSERT_TRUE(socket->writeLine(R"({"op": "ping", "bytes": )" + tooMany + "}"));
    ASSERT_EQ(socket->readLine(answer, platform::desk::maxAnswerBytes), LineSocket::Read::line);
    EXPECT_NE(answer.find("more than"), std::string::npos) << answer;
    // Ends this connection before the next case, which uses a fresh one.
    socket->shutdown();

    // A count that is no count: the connection cannot go on, and says why; the desk serves others.
    auto other = LineSocket::connect(socketPath);
    // A count that is not a number leaves no way to know where the next request starts. The desk
    // answers once, then closes, which the following readLine sees as closed.
    const Json refused = ask(*other, R"({"op": "ping", "bytes": "five"})");
    EXPECT_NE(refused.value("error", std::string()).find("must be a count"), std::string::npos) << refused;
    EXPECT_EQ(other->readLine(answer, platform::desk::maxAnswerBytes), LineSocket::Read::closed);
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
}

// Returns depth '[' then depth ']'. For 100,000 that is 200,000 bytes: one array nested 100,000
// levels deep.
std::string deeplyNested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST_F(DeskServerTest, DeepNestingIsAnsweredWithAnErrorAndTheDeskKeepsServing) {
    auto socket = LineSocket::connect(socketPath);
    // 200 KB nesting 100,000 arrays, where a value is decoded and where any member is read.
    const std::string deep = deeplyNested(100'000);
    // The deep value appears as the value of a known op, as an extra member of ping, and as the
    // whole line. Each case must hit the same 64-level limit, and the desk must go on serving.
    for (const std::string& request :
         {R"({"op": "axSetAttribute", "element": [2, 501, 101], "attribute": "AXTitle", "value": )" + deep +
              "}",
          R"({"op": "ping", "x": )" + deep + "}", deep}) {
        const Json answer = ask(*socket, request);
        EXPECT_EQ(answer.value("ok", true), false);
        EXPECT_NE(answer.value("error", std::string()).find("nested deeper than 64 levels"),
                  std::string::npos)
            << answer.dump();
    }
    EXPECT_EQ(ask(*socket, R"({"op": "ping"})").value("ok", false), true);
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
}

TEST_F(DeskServerTest, AClientThatStopsReadingIsLetGoAndStallsNoOne) {
    // A queue of 128 KiB lets the hung client's unread events overflow quickly.
    constexpr std::size_t queueLimit = 128 * 1024;
    restartServer(queueLimit);
    auto log = std::make_unique<CapturedLog>();
    // A hung client: registered, watching every mouse move, and never reading again.
    auto hung = LineSocket::connect(socketPath);
    // Registers the raw connection as the events session of pid 777, so the desk tracks it as an
    // application.
    ASSERT_EQ(
        ask(*hung,
            R"({"op": "hello", "role": "events", "app": {"pid": 777, "name": "Hung", "policy": "accessory"}})")
            .value("ok", false),
        true);
    // Adds a global monitor for this connection and then never reads again, so events pile up in
    // its queue.
    ASSERT_EQ(
        ask(*hung, R"({"op": "wsAddMonitor", "token": 1, "mask": 32, "global": true})").value("ok", false),
        true);
    auto client = connectClient();
    int seen = 0;
    client->wsAddGlobalMonitor(platform::cg::maskBit(platform::cg::mouseMoved),
                               [&](const platform::cg::Event&) { ++seen; });
    // Far more than the socket buffers and the queue hold, in batches that the reading client keeps up with.
    constexpr int batch = 250;
    constexpr int moves = 40 * batch;
    for (int i = 0; i < moves; ++i) {
        desk->mouseMove({static_cast<double>(i % 1000), 300});
        if ((i + 1) % batch == 0) {
            ASSERT_TRUE(pumpUntil([&] { return seen == i + 1; }, std::chrono::seconds(30))) << seen;
        }
    }
    // Letting go of the hung client shows up as its application, pid 777, being marked terminated.
    EXPECT_TRUE(pumpUntil([&] { return desk->app(777)->terminated; }));
    const auto logged = log->lines();
    // The log is read first and reset before asserting, so the old sink is back even if an
    // assertion returns early.
    log.reset();
    ASSERT_FALSE(logged.empty());
    // Only the first logged line is checked, and it must name pid 777.
    EXPECT_NE(logged.front().find("the desk disconnects a client that fell behind (pid 777)"),
              std::string::npos)
        << logged.front();
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
}

// A client's own window with an image of `side` x `side` pixels: the desk's state with images is larger
// than that, and with 500 or more far larger than the socket holds.
void showLargeImage(platform::desk::DeskClient& client, std::uint32_t side) {
    // A floating-level window of the client's own, so the image lands in the desk's window state.
    const auto window = client.cgCreateWindow(platform::cg::floatingWindowLevel, Rect{0, 30, 1000, 800});
    // Four bytes per pixel: side 700 gives 1,960,000 bytes and side 500 gives 1,000,000.
    const std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4, 0x60);
    // The pixels go as the call's raw payload after the request line, with area covering the whole
    // image.
    client.call("cgSetWindowImage",
                {{"window", window},
                 {"width", side},
                 {"height", side},
                 {"scale", 2.0},
                 {"area", toJson(platform::desk::wholeImage(side, side))}},
                pixels);
}

// The 128 KiB queue limit must not cut off an answer. The image text in the state answer must
// exceed 16 × 131,072 = 2,097,152 characters, and nothing may be logged.
TEST_F(DeskServerTest, AnAnswerFarLargerThanThePushLimitReachesAClientThatReadsIt) {
    constexpr std::size_t queueLimit = 128 * 1024;
    restartServer(queueLimit);
    auto log = std::make_unique<CapturedLog>();
    auto client = connectClient();
    showLargeImage(*client, 700);
    auto socket = LineSocket::connect(socketPath);
    // images true asks for the state with each window's image data included.
    const Json answer = ask(*socket, R"({"op": "state", "images": true})");
    ASSERT_TRUE(answer.is_object());
    const Json& windows = answer.at("state").at("windows");
    const auto own =
        std::find_if(windows.begin(), windows.end(), [](const Json& w) { return w.value("own", false); });
    ASSERT_NE(own, windows.end());
    EXPECT_GT(own->at("image").at("data").get<std::string>().size(), 16 * queueLimit);
    // The connection goes on.
    EXPECT_EQ(ask(*socket, R"({"op": "ping"})").value("ok", false), true);
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
    // An empty log means the large answer was not taken for a client falling behind.
    EXPECT_EQ(log->lines(), std::vector<std::string>());
}

TEST_F(DeskServerTest, AClientThatStopsReadingItsAnswerIsLetGoAndStallsNoOne) {
    constexpr auto stall = std::chrono::milliseconds(300);
    // The stall limit is 300 ms, the figure the expected log line names.
    restartServer(platform::desk::maxQueuedBytes, desk::defaultMaxConnections, stall);
    auto log = std::make_unique<CapturedLog>();
    auto client = connectClient();
    showLargeImage(*client, 500);
    // Asks for far more than the socket holds, and never reads it.
    auto stopped = LineSocket::connect(socketPath);
    // Both requests are written before any read, so the ping waits behind an answer the client
    // never takes.
    ASSERT_TRUE(stopped->writeLine(R"({"op": "state", "images": true})"));
    ASSERT_TRUE(stopped->writeLine(R"({"op": "ping"})"));
    // Others are served meanwhile.
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
    EXPECT_TRUE(client->cgWindowList(platform::cg::listAll, platform::cg::nullWindow));
    // Waits up to 60 s for the stall to be logged.
    ASSERT_TRUE(pumpUntil([&] { return !log->lines().empty(); }, std::chrono::seconds(60)));
    const auto logged = log->lines();
    log.reset();
    EXPECT_EQ(logged,
              std::vector<std::string>{"Corvane: the desk disconnects a client that stopped reading: it "
                                       "took nothing of its answer for 300 ms"});
    // What it reads now ends before the answer does, and the ping behind it got no answer.
    std::string line;
    // Any result but a whole line passes, since the connection is cut partway through the answer.
    EXPECT_NE(stopped->readLine(line, platform::desk::maxAnswerBytes), LineSocket::Read::line);
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
}

// Open files or threads of this process, as the kernel lists them.
std::size_t entriesOf(const char* folder) {
    // Counts the entries in a /proc folder; these folders exist only on Linux.
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

void sendRaw(LineSocket& socket, std::string_view bytes) {
    // Sends bytes straight to the descriptor, without LineSocket's line handling, so a request can
    // arrive in halves. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    ASSERT_EQ(::send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

TEST_F(DeskServerTest, AThousandConnectionsStallNoOneAndLeaveNothingBehind) {
    constexpr std::size_t crowdSize = 1000;
    // This process holds both ends of every connection, and the desk a wake-up file for each.
    if (platform::desk::raiseOpenFileLimit() < 4 * crowdSize) {
        GTEST_SKIP() << "this process may not open enough files";
    }
    auto client = connectClient();
    const auto all = platform::cg::listAll;
    ASSERT_EQ(client->cgWindowList(all, platform::cg::nullWindow),
              desk->cgWindowList(all, platform::cg::nullWindow));
    // The baselines are taken after the client connects, so its descriptors and threads count as
    // already present.
    const std::size_t files = entriesOf("/proc/self/fd");
    const std::size_t threads = entriesOf("/proc/self/task");

    // A thousand connections, each in the middle of a request.
    std::vector<std::unique_ptr<LineSocket>> crowd;
    for (std::size_t i = 0; i < crowdSize; ++i) {
        crowd.push_back(LineSocket::connect(socketPath));
        // Each connection sends a request cut off mid-word with no newline, so the desk holds a
        // thousand partial lines at once.
        sendRaw(*crowd.back(), R"({"op": "pi)");
    }
    // A client and a control command are served meanwhile.
    desk->setFrameByApp(101, {120, 100, 600, 400});
    EXPECT_EQ(client->cgWindowList(all, platform::cg::nullWindow),
              desk->cgWindowList(all, platform::cg::nullWindow));
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
    // Each of the thousand gets its answer once its request is whole.
    for (auto& socket : crowd) {
        // Completes each line as {"op": "ping"} followed by a newline.
        sendRaw(*socket, "ng\"}\n");
    }
    std::size_t answered = 0;
    for (auto& socket : crowd) {
        std::string line;
        // The bool adds 1 only for a whole line that parses with ok true.
        answered += socket->readLine(line, platform::desk::maxAnswerBytes) == LineSocket::Read::line &&
                    Json::parse(line, nullptr, false).value("ok", false);
    }
    EXPECT_EQ(answered, crowdSize);

    // Closes every client end. The desk must release its ends, wake-up files and threads until the
    // /proc counts fall back to the baseline.
    crowd.clear();
    EXPECT_TRUE(pumpUntil(
        [&] { return entriesOf("/proc/self/fd") <= files && entriesOf("/proc/self/task") <= threads; },
        std::chrono::seconds(20)))
        << entriesOf("/proc/self/fd") << " files (" << files << " before), " << entriesOf("/proc/self/task")
        << " threads (" << threads << " before)";
    EXPECT_EQ(client->cgWindowList(all, platform::cg::nullWindow),
              desk->cgWindowList(all, platform::cg::nullWindow));
}

TEST_F(DeskServerTest, ConnectionsBeyondTheLimitAreToldWhyAndServedOnceOthersClose) {
    constexpr std::size_t limit = 8;
    restartServer(platform::desk::maxQueuedBytes, limit);
    auto log = std::make_unique<CapturedLog>();
    std::vector<std::unique_ptr<LineSocket>> open;
    // Each socket is pinged, so all eight are accepted and counted before any over-limit
    // connection is tried.
    for (std::size_t i = 0; i < limit; ++i) {
        open.push_back(LineSocket::connect(socketPath));
        ASSERT_EQ(ask(*open.back(), R"({"op": "ping"})").value("ok", false), true);
    }
    for (int i = 0; i < 3; ++i) {
        // Each over-limit connection gets one error line and is then closed.
        auto refused = LineSocket::connect(socketPath);
        std::string line;
        ASSERT_EQ(refused->readLine(line, platform::desk::maxAnswerBytes), LineSocket::Read::line);
        EXPECT_EQ(Json::parse(line).value("error", std::string()),
                  "refused: the desk serves at most 8 connections at once");
        EXPECT_EQ(refused->readLine(line, platform::desk::maxAnswerBytes), LineSocket::Read::closed);
    }
    // The ctl connection is over the limit as well, so the command fails.
    EXPECT_NE(ctl({"ping"}), desk::ctlOk) << "a refused control command fails";
    const auto logged = log->lines();
    log.reset();
    // Three refusals produce one line, logged only when refusing begins.
    ASSERT_EQ(logged.size(), 1u) << "one line when refusing begins";
    EXPECT_EQ(logged.front(),
              "Corvane: the desk refuses connections: the desk serves at most 8 connections at once");

    // Dropping one socket frees a slot. ctl is retried because the desk learns of the close on its
    // own schedule.
    open.pop_back();
    EXPECT_TRUE(pumpUntil([&] { return ctl({"ping"}) == desk::ctlOk; }));
    for (auto& socket : open) {
        EXPECT_EQ(ask(*socket, R"({"op": "ping"})").value("ok", false), true);
    }
}

TEST_F(DeskServerTest, ASecondDeskOnTheSamePathIsRefused) {
    // Uses the default limits. Starting on a path the running server already serves must throw
    // SocketError.
    desk::DeskServer second(service, socketPath);
    EXPECT_THROW(second.start(), platform::desk::SocketError);
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk) << "the first desk keeps its socket";
}

TEST_F(DeskServerTest, StoppingRemovesTheSocketAndAStaleOneIsReplaced) {
    server->stop();
    EXPECT_FALSE(std::filesystem::exists(socketPath));
    // A socket file left by a desk that died.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address is zeroed and at most size − 1 bytes are copied, so sun_path stays nul-terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // start must succeed over the stale file left at the same path.
    server = std::make_unique<desk::DeskServer>(service, socketPath);
    server->start();
    EXPECT_EQ(ctl({"ping"}), desk::ctlOk);
}

// The real program: serve with a scene file, answer ctl, stop on SIGTERM removing its socket.
TEST(ServeProgram, ServesAndStopsOnSigterm) {
    // mkdtemp replaces the XXXXXX in place, so pattern holds the created folder's name afterwards.
    char pattern[] = "/tmp/corvane-desk-serve-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string socket = folder + "/s.sock";
    const std::string scene = folder + "/scene.json";
    // The scene has one display, one application with pid 600 and one window titled Only.
    std::ofstream(scene) << R"({"displays": [{"frame": [0, 0, 800, 600]}],
        "applications": [{"pid": 600, "name": "Solo"}],
        "windows": [{"owner": 600, "number": 61, "title": "Only", "frame": [10, 40, 200, 100]}]})";
    std::vector<std::string> words{CORVANE_DESK_EXE, "serve", "--socket", socket, "--scene", scene};
    std::vector<char*> argv;
    for (auto& w : words) {
        // argv needs non-const char*, so it points into words' own buffers, and words must outlive
        // the spawn call.
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, CORVANE_DESK_EXE, nullptr, nullptr, argv.data(), environ), 0);

    std::ostringstream out;
    std::ostringstream err;
    // Polls up to 500 times at 10 ms, about five seconds, while ctl still finds no desk because
    // the child has not opened its socket yet.
    int status = desk::ctlNoDesk;
    for (int i = 0; i < 500 && status == desk::ctlNoDesk; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        status = desk::runCtl({"--socket", socket, "list", "windows"}, out, err);
    }
    ASSERT_EQ(status, desk::ctlOk) << err.str();
    const Json windows = Json::parse(out.str());
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].at("title"), "Only");

    // SIGTERM must make the program exit with status 0 and remove its socket.
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int exit = 0;
    ASSERT_EQ(::waitpid(child, &exit, 0), child);
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << exit;
    EXPECT_FALSE(std::filesystem::exists(socket));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace corvane::test
