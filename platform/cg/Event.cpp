/*
 * Converts an Event to bytes and back. The layout is a fixed four-byte header; then type,
 * location, flags and timestamp; then counted lists of integer and double fields, each entry a
 * 32-bit field number and a 64-bit value, all little-endian. Trailing data follows verbatim.
 * eventFromData reads the fields in the order eventData writes them, so the two must change
 * together. Reader records a shortfall instead of stopping, and the parser checks that flag once
 * at the end.
 */
#include "platform/cg/Event.h"

#include <bit>
#include <cstring>

namespace platform::cg {

// An absent field reads as 0, the same as a field stored as 0.
std::int64_t Event::integerField(EventField field) const {
    auto it = integerFields.find(field);
    return it == integerFields.end() ? 0 : it->second;
}

double Event::doubleField(EventField field) const {
    auto it = doubleFields.find(field);
    return it == doubleFields.end() ? 0.0 : it->second;
}

namespace {

// Leading bytes of every serialised event.
constexpr std::uint8_t dataHeader[4] = {0x00, 0x00, 0x00, 0x02};

// Lowest byte first, matching Reader::u.
void putU64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

// Reads little-endian values and remembers whether the data ran short.
struct Reader {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
    bool failed = false;

    std::uint64_t u(int width) {
        // Subtracting rather than adding avoids overflow; at never exceeds the size, so the
        // subtraction cannot wrap.
        if (data.size() - at < static_cast<std::size_t>(width)) {
            failed = true;
            // The position stays where it was, and the caller gets 0 with failed set.
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) {
            v |= static_cast<std::uint64_t>(data[at + i]) << (8 * i);
        }
        at += width;
        return v;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u(4)); }
    std::uint64_t u64() { return u(8); }
    // Reinterprets the stored bits, the inverse of how eventData writes doubles.
    double f64() { return std::bit_cast<double>(u64()); }
};

// No real event holds more fields than this; a larger count means the data is not an event.
constexpr std::uint32_t maxFieldCount = 4096;

} // namespace

std::optional<std::vector<std::uint8_t>> eventData(const Event& event) {
    std::vector<std::uint8_t> out(std::begin(dataHeader), std::end(dataHeader));
    putU32(out, event.type);
    putU64(out, std::bit_cast<std::uint64_t>(event.location.x));
    putU64(out, std::bit_cast<std::uint64_t>(event.location.y));
    putU64(out, event.flags);
    putU64(out, event.timestamp);
    putU32(out, static_cast<std::uint32_t>(event.integerFields.size()));
    for (const auto& [field, value] : event.integerFields) {
        putU32(out, field);
        putU64(out, static_cast<std::uint64_t>(value));
    }
    putU32(out, static_cast<std::uint32_t>(event.doubleFields.size()));
    for (const auto& [field, value] : event.doubleFields) {
        putU32(out, field);
        putU64(out, std::bit_cast<std::uint64_t>(value));
    }
    // The serialised form ends with the trailing bytes, where raw records such as the dock-swipe
    // ones are appended.
    out.insert(out.end(), event.trailingData.begin(), event.trailingData.end());
    return out;
}

std::optional<Event> eventFromData(std::span<const std::uint8_t> data) {
    if (data.size() < sizeof dataHeader || std::memcmp(data.data(), dataHeader, sizeof dataHeader) != 0) {
        return std::nullopt;
    }
    Reader r{data, sizeof dataHeader};
    Event e;
    e.type = r.u32();
    e.location.x = r.f64();
    e.location.y = r.f64();
    e.flags = r.u64();
    e.timestamp = r.u64();
    const std::uint32_t integers = r.u32();
    // The loop stops at the first shortfall or when the count is over the limit, so a corrupt
    // count is not iterated.
    for (std::uint32_t i = 0; i < integers && !r.failed && integers <= maxFieldCount; ++i) {
        const EventField field = r.u32();
        // A repeated field number keeps the last value read.
        e.integerFields[field] = static_cast<std::int64_t>(r.u64());
    }
    const std::uint32_t doubles = r.u32();
    for (std::uint32_t i = 0; i < doubles && !r.failed && doubles <= maxFieldCount; ++i) {
        const EventField field = r.u32();
        e.doubleFields[field] = r.f64();
    }
    // A count over the limit rejects the data, even though the loop read none of its fields.
    if (r.failed || integers > maxFieldCount || doubles > maxFieldCount) {
        return std::nullopt;
    }
    // Everything after the last field, possibly nothing, becomes trailing data.
    e.trailingData.assign(data.begin() + static_cast<std::ptrdiff_t>(r.at), data.end());
    return e;
}

} // namespace platform::cg
