#include "core/log/EventLog.h"

#include "core/log/TimeStamp.h"
#include "core/store/AppendHandle.h"
#include "core/store/Paths.h"
#include "core/text/Unicode.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace corvane::core {

namespace {

constexpr char32_t openQuote = U'\u2039';
constexpr char32_t closeQuote = U'\u203A';
constexpr std::string_view openQuoteText = "\u2039";
constexpr std::string_view maskedTitle = "\u2039제목\u203A";
constexpr std::size_t titleCharacters = 30;
constexpr double intLimit = 1e15;
// Lines are "yyyy-MM-dd HH:mm:ss.SSS": the seconds part is written once per second, the milliseconds added.
constexpr std::string_view linePattern = "yyyy-MM-dd HH:mm:ss";

// The one cached handle and the pinned zone; written only from the main thread.
struct State {
    std::optional<AppendHandle> handle;
    std::filesystem::path handlePath; // the file the handle writes, which a rotation moves
    std::optional<std::string> timeZone;
};

State& state() {
    static State s;
    return s;
}

bool needsEscape(char32_t c) {
    return unicode::isControl(c) || unicode::isFormat(c);
}

std::string escape(char32_t c) {
    switch (c) {
    case U'\t':
        return "\\t";
    case U'\n':
        return "\\n";
    case U'\r':
        return "\\r";
    default: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(c));
        return std::string("\\u{") + hex + "}";
    }
    }
}

// Whether the text holds a scalar to escape or a byte sequence that is not UTF-8 (rebuilt as U+FFFD, so
// the log stays valid UTF-8).
bool needsRebuild(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || needsEscape(static_cast<char32_t>(c))) {
            return true;
        }
    }
    return false;
}

bool isDirectionControl(char32_t c) {
    return (c >= U'\u202A' && c <= U'\u202E') || (c >= U'\u2066' && c <= U'\u2069');
}

AppendHandle* cachedHandle(bool full) {
    State& s = state();
    if (s.handle) {
        return &*s.handle;
    }
    std::error_code ignored;
    std::filesystem::create_directories(EventLog::directory(), ignored);
    const auto path = EventLog::file(full);
    s.handle = appendHandle(path);
    if (!s.handle) {
        return nullptr;
    }
    s.handlePath = path;
    s.handle->seekToEnd();
    return &*s.handle;
}

// Moves the file just written to its older generation; each step's failure is ignored, so a file that
// could not be moved is reopened and tried again by the next write.
void rotate() {
    State& s = state();
    s.handle->close();
    s.handle.reset();
    const auto current = s.handlePath;
    auto older = current;
    older.replace_extension("1.log");
    std::error_code ignored;
    std::filesystem::remove(older, ignored);
    std::filesystem::rename(current, older, ignored);
}

} // namespace

std::filesystem::path EventLog::directory() {
    return paths::logFolder();
}

std::filesystem::path EventLog::file(bool full) {
    return directory() / (full ? "Corvane-debug.log" : "Corvane.log");
}

std::filesystem::path EventLog::olderFile(bool full) {
    return directory() / (full ? "Corvane-debug.1.log" : "Corvane.1.log");
}

void EventLog::write(std::string_view category, std::string_view message, bool full) {
    const std::string text = escaped(message);
    std::string line = formatTimeWithMillis(platform::dispatch::wallNow(), linePattern, state().timeZone);
    line += ' ';
    line += category;
    line += ' ';
    // Most lines quote no title, and escaped text is valid UTF-8, which masking would give back unchanged.
    const bool quotes = text.find(openQuoteText) != std::string::npos;
    line += full || !quotes ? text : masked(text);
    if (full) {
        // Before the file is opened, so the line reaches the system log even when the file cannot.
        platform::system::log("Corvane " + std::string(category) + ": " + text);
    }
    AppendHandle* handle = cachedHandle(full);
    if (handle == nullptr) {
        return;
    }
    line += '\n';
    handle->write(line);
    if (const auto size = handle->offset(); size && *size > maxBytes) {
        rotate();
    }
}

std::string EventLog::title(std::string_view title) {
    std::u32string kept = unicode::scalars(unicode::graphemePrefix(title, titleCharacters));
    std::erase_if(kept, [](char32_t c) { return c == openQuote || c == closeQuote; });
    return unicode::utf8(openQuote) + unicode::utf8(kept) + unicode::utf8(closeQuote);
}

std::string EventLog::masked(std::string_view text) {
    std::u32string out;
    bool inside = false;
    for (char32_t c : unicode::scalars(text)) {
        if (!inside) {
            if (c == openQuote) {
                inside = true;
            } else {
                out.push_back(c);
            }
        } else if (c == closeQuote) {
            out += unicode::scalars(maskedTitle);
            inside = false;
        }
    }
    if (inside) {
        out += unicode::scalars(maskedTitle);
    }
    return unicode::utf8(out);
}

std::string EventLog::int_(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= intLimit) {
        return "?";
    }
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

std::string EventLog::escaped(std::string_view text) {
    if (!needsRebuild(text)) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + 8);
    for (char32_t c : unicode::scalars(text)) {
        out += needsEscape(c) ? escape(c) : unicode::utf8(c);
    }
    return out;
}

std::optional<std::string> EventLog::setTimeZone(std::optional<std::string> zone) {
    return std::exchange(state().timeZone, std::move(zone));
}

void EventLog::closeFile() {
    state().handle.reset();
}

std::string plainTitle(std::string_view title) {
    std::u32string out = unicode::scalars(title);
    for (char32_t& c : out) {
        const auto type = u_charType(static_cast<UChar32>(c));
        if (isDirectionControl(c) || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
            type == U_CONTROL_CHAR) {
            c = U' ';
        }
    }
    return unicode::utf8(out);
}

} // namespace corvane::core
