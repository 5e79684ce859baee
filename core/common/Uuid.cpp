/*
 * Creates, parses, prints and hashes 16-byte UUIDs, with random bytes from OpenSSL; parse accepts
 * the form that toString writes.
 */
#include "core/common/Uuid.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace corvane::core {

Uuid Uuid::random() {
    Uuid u;
    if (RAND_bytes(u.bytes.data(), static_cast<int>(u.bytes.size())) != 1) {
        throw std::runtime_error("no secure random bytes for a UUID");
    }
    // Sets the version nibble to 4 and the top two bits of byte 8 to 10, as a version 4 UUID
    // requires.
    u.bytes[6] = static_cast<std::uint8_t>((u.bytes[6] & 0x0F) | 0x40);
    u.bytes[8] = static_cast<std::uint8_t>((u.bytes[8] & 0x3F) | 0x80);
    return u;
}

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
} // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    Uuid u;
    std::size_t byte = 0;
    // The length check keeps text[i + 1] in range: hex pairs sit between the dashes at 8, 13, 18
    // and 23, so 32 digits fill exactly 16 bytes.
    for (std::size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        u.bytes[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return u;
}

std::string Uuid::toString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out.push_back('-');
        }
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

} // namespace corvane::core

std::size_t std::hash<corvane::core::Uuid>::operator()(const corvane::core::Uuid& u) const noexcept {
    // Each byte is XORed in and then multiplied, so both the bytes and their order affect the
    // hash.
    std::size_t h = 1469598103934665603ULL;
    for (auto b : u.bytes) {
        h = (h ^ b) * 1099511628211ULL;
    }
    return h;
}
