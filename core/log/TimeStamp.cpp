#include "core/log/TimeStamp.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <mutex>

namespace corvane::core {

namespace {

// Formatters are made once per pattern and kept; the zone is set per call so a pinned zone and the
// system's zone both work. ICU formatters are not safe to share, hence the lock.
struct Formatters {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> byPattern;
};

Formatters& formatters() {
    static Formatters value;
    return value;
}

icu::SimpleDateFormat* formatterFor(Formatters& all, std::string_view pattern) {
    if (auto it = all.byPattern.find(pattern); it != all.byPattern.end()) {
        return it->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) {
        made.reset();
    }
    return all.byPattern.emplace(std::string(pattern), std::move(made)).first->second.get();
}

// The pattern with every field letter as a zero and the quotes of its literal text taken away.
std::string zeroShape(std::string_view pattern) {
    std::string out;
    bool quoted = false;
    for (char c : pattern) {
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            out += '0';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string formatTime(std::chrono::system_clock::time_point at, std::string_view pattern,
                       const std::optional<std::string>& zone) {
    const auto millis = std::chrono::floor<std::chrono::milliseconds>(at.time_since_epoch()).count();
    Formatters& all = formatters();
    std::lock_guard guard(all.lock);
    icu::SimpleDateFormat* formatter = formatterFor(all, pattern);
    if (formatter == nullptr) {
        return zeroShape(pattern);
    }
    formatter->adoptTimeZone(zone ? icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*zone))
                                  : icu::TimeZone::createDefault());
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(millis), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace corvane::core
