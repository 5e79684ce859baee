#include "core/log/TimeStamp.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace corvane::core {

namespace {

// The whole second last written by formatTimeWithMillis; none when ICU could not write it.
struct LastSecond {
    std::int64_t second = 0;
    std::string pattern;
    std::optional<std::string> zone;
    std::optional<std::string> text;
};

// Formatters are made once per pattern and kept; the zone is set per call so a pinned zone and the
// system's zone both work. ICU formatters are not safe to share, hence the lock.
struct Formatters {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> byPattern;
    std::optional<LastSecond> last;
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

// The moment in milliseconds written by ICU; none when ICU cannot build the formatter. Under all.lock.
std::optional<std::string> icuText(Formatters& all, std::int64_t millis, std::string_view pattern,
                                   const std::optional<std::string>& zone) {
    icu::SimpleDateFormat* formatter = formatterFor(all, pattern);
    if (formatter == nullptr) {
        return std::nullopt;
    }
    formatter->adoptTimeZone(zone ? icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(*zone))
                                  : icu::TimeZone::createDefault());
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(millis), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::int64_t millisOf(std::chrono::system_clock::time_point at) {
    return std::chrono::floor<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

} // namespace

std::string formatTime(std::chrono::system_clock::time_point at, std::string_view pattern,
                       const std::optional<std::string>& zone) {
    Formatters& all = formatters();
    std::lock_guard guard(all.lock);
    auto text = icuText(all, millisOf(at), pattern, zone);
    return text ? std::move(*text) : zeroShape(pattern);
}

std::string formatTimeWithMillis(std::chrono::system_clock::time_point at, std::string_view secondsPattern,
                                 const std::optional<std::string>& zone) {
    constexpr std::int64_t perSecond = 1000;
    const std::int64_t millis = millisOf(at);
    // Floored, so a moment before 1970 keeps a millisecond part from 0 to 999 as ICU writes it.
    const std::int64_t second = millis / perSecond - (millis % perSecond < 0 ? 1 : 0);
    const std::int64_t withinSecond = millis - second * perSecond;
    Formatters& all = formatters();
    std::lock_guard guard(all.lock);
    if (!all.last || all.last->second != second || all.last->pattern != secondsPattern ||
        all.last->zone != zone) {
        all.last = LastSecond{second, std::string(secondsPattern), zone,
                              icuText(all, second * perSecond, secondsPattern, zone)};
    }
    if (!all.last->text) {
        return zeroShape(secondsPattern) + ".000";
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(withinSecond));
    return *all.last->text + fraction;
}

} // namespace corvane::core
