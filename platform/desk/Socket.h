#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

// Unix-domain sockets carrying one JSON object per line, and where the desk's socket is found. A line may
// announce raw bytes that follow it at once (its "bytes" member, platform/desk/Wire.h): images travel so,
// beside the JSON, rather than as text.
namespace platform::desk {

// How long both ends of a request connection look for the next line before they sleep: longer than the desk
// takes to answer a usual request, short enough to cost little when nothing comes.
inline constexpr std::chrono::microseconds requestSpin{50};

// The environment variable naming the desk's socket, like a display server's address.
inline constexpr const char* socketEnvironmentVariable = "CORVANE_DESK";
// Longest request line the desk reads; longer ones are answered with an error and skipped.
inline constexpr std::size_t maxRequestBytes = std::size_t{1} << 20;
// Longest answer line a client reads (a window list of thousands of windows fits easily).
inline constexpr std::size_t maxAnswerBytes = std::size_t{256} << 20;
// Most raw bytes that may follow one line; a larger announcement is refused and its bytes skipped.
inline constexpr std::size_t maxPayloadBytes = std::size_t{256} << 20;
// Most bytes of what the desk pushes unasked (events) that it keeps waiting for one client that does not
// read them; a client further behind is disconnected. An answer the client asked for does not count: it may
// be far larger (a picture of a large desk).
inline constexpr std::size_t maxQueuedBytes = std::size_t{8} << 20;
// How long the desk waits for a client to take any more of an answer it asked for: a client that takes
// nothing for so long has stopped reading and is disconnected.
inline constexpr std::chrono::milliseconds maxAnswerStall{std::chrono::seconds(30)};

// A socket call failed; the text names the call and the path.
struct SocketError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// $XDG_RUNTIME_DIR/corvane-desk.sock, else /tmp/corvane-desk-<uid>.sock.
std::string defaultSocketPath();
// The given path, else $CORVANE_DESK, else the default.
std::string resolveSocketPath(const std::optional<std::string>& given);
// The desk a program with this environment talks to: CORVANE_DESK, else the default that its
// XDG_RUNTIME_DIR gives. `variable` answers a variable's value, none when unset.
std::string socketPathOf(const std::function<std::optional<std::string>(const char*)>& variable);

// Only a process of the desk's own user may talk to it.
bool peerAllowed(uid_t peer, uid_t own);
// The user id of the process at the other end of a connected Unix socket.
std::optional<uid_t> peerUid(int fd);

// Raises this process's soft limit of open files to its hard limit, as a server of many connections does;
// the limit it has now.
std::size_t raiseOpenFileLimit();

// A connected socket that reads and writes whole lines. Writes may come from several threads; reads from
// one thread at a time.
class LineSocket {
public:
    explicit LineSocket(int fd) : fd_(fd) {}
    ~LineSocket();
    LineSocket(const LineSocket&) = delete;
    LineSocket& operator=(const LineSocket&) = delete;

    // Connects to the socket at `path`; SocketError when nothing listens there.
    static std::unique_ptr<LineSocket> connect(const std::string& path);

    // Writers that must never wait for the other end (the desk, whose pushes come from its main queue):
    // from now on writeLine sends what the socket takes at once and queues the rest, which readLine sends
    // while it waits. Once more than `cap` bytes of such pushes wait, the other end has fallen behind:
    // writes fail, the queue is dropped, and readLine answers fellBehind. Answers (writeAnswer) are not held
    // against the cap; one whose reader takes nothing for `stall` fails, and readLine then answers stalled.
    void queueWrites(std::size_t cap, std::chrono::milliseconds stall = maxAnswerStall);

    // For request and answer traffic: before a read blocks, it looks for input without waiting for up to
    // this long. An answer that comes within it costs no thread wake-up, which on a machine with idle cores
    // costs more than the whole request.
    void spinBeforeWaiting(std::chrono::microseconds span) { spin_ = span; }

    enum class Read { line, closed, tooLong, fellBehind, stalled };
    // The next line without its newline. A line longer than `cap` is skipped up to its newline and reported
    // as tooLong, so the next read starts at the following line.
    Read readLine(std::string& line, std::size_t cap);
    // Exactly `out.size()` raw bytes that follow the last line read; false when the other end ended first.
    bool readBytes(std::span<std::uint8_t> out);
    // Reads and drops `count` raw bytes; false when the other end ended first.
    bool skipBytes(std::size_t count);
    // Writes the text and a newline; false when the other end has gone (or fell behind).
    bool writeLine(const std::string& text) { return writeFrame(text, {}); }
    // Writes the text, a newline and the raw bytes as one piece, so that no other writer's line comes
    // between them.
    bool writeFrame(const std::string& text, std::span<const std::uint8_t> bytes);
    // Writes an answer the other end asked for, as writeFrame does. With queued writes, it counts against no
    // cap however large it is, and returns once all of it is sent (pushes may still wait behind it), so that
    // the next request is read only then. False when the other end has gone, fell behind, or took nothing
    // of the answer for the stall span. From the reading thread only.
    bool writeAnswer(const std::string& text, std::span<const std::uint8_t> bytes = {});
    // Wakes a reader blocked in readLine (it then sees `closed`); the socket stays open until destroyed.
    void shutdown();
    int fd() const { return fd_; }

private:
    // Appends the frame to the queue and sends what the socket takes. With writeLock_ held.
    void enqueue(const std::string& text, std::span<const std::uint8_t> bytes);
    // Sends queued bytes as far as the socket takes them without waiting. With writeLock_ held.
    void sendQueued();
    // Queued bytes of pushes: those of the answer being sent are not among them. With writeLock_ held.
    std::size_t pushesWaiting() const;
    // Ends the connection's output: drops the queue and wakes the reader. With writeLock_ held.
    void letGo(bool stalled);
    // Waits until there is input, sending queued bytes meanwhile; nothing then, else fellBehind or stalled.
    std::optional<Read> awaitInput();
    // Input read within the spin span without blocking; false when none came (or the socket ended).
    bool spinForInput();
    // Waits for and appends more input to the buffer; nullopt while there is some, else how the read ends.
    std::optional<Read> fill();
    // Takes up to `out.size()` bytes from the buffer (into `out` unless it is null); how many.
    std::size_t takeBuffered(std::uint8_t* out, std::size_t count);

    int fd_;
    std::chrono::microseconds spin_{0};
    std::mutex writeLock_;
    std::string buffer_;
    std::size_t start_ = 0;

    int wake_ = -1; // an eventfd: more was queued, or the other end fell behind
    std::size_t queueCap_ = 0;
    std::chrono::milliseconds stall_{0};
    std::string queued_;
    std::size_t queuedSent_ = 0;
    // Counted over the connection's life: bytes sent, and where the answer being sent ends and how long it
    // is.
    std::uint64_t sentTotal_ = 0;
    std::uint64_t answerEnd_ = 0;
    std::uint64_t answerSize_ = 0;
    bool broken_ = false; // a send failed: the other end has gone
    bool fellBehind_ = false;
    bool stalled_ = false;
};

} // namespace platform::desk
