/*
 * Carries one request and its answer over a request connection. The request line goes out with its
 * raw bytes, whose count is announced under bytesKey. The answer line is then read, and any raw
 * bytes it announces are either kept or skipped.
 */
#include "platform/desk/Exchange.h"

namespace platform::desk {

std::optional<Json> exchangeOn(LineSocket& socket, const Json& request, std::span<const std::uint8_t> bytes,
                               std::vector<std::uint8_t>* answerBytes, std::string& why) {
    Json sent = request;
    if (!bytes.empty()) {
        sent[bytesKey] = bytes.size();
    }
    std::string line;
    // A write that fails, or a read that ends before a whole line, counts as no answer.
    if (!socket.writeFrame(sent.dump(), bytes) ||
        socket.readLine(line, maxAnswerBytes) != LineSocket::Read::line) {
        why = "no answer";
        return std::nullopt;
    }
    auto answer = objectFromLine(line);
    if (!answer) {
        throw WireError("an answer that is not a JSON object");
    }
    if (auto count = answer->find(bytesKey); count != answer->end()) {
        // A count that is not an unsigned number becomes the largest value, so it fails the size
        // check instead of being read.
        const auto size = count->is_number_unsigned() ? count->get<std::uint64_t>() : ~std::uint64_t{0};
        if (size > maxAnswerBytes) {
            why = "an answer announcing more bytes than an answer may carry";
            return std::nullopt;
        }
        bool read = false;
        if (answerBytes) {
            answerBytes->resize(size);
            read = socket.readBytes(*answerBytes);
        } else {
            // With no buffer, the announced bytes are still consumed, so the next answer on this
            // connection starts at its own line.
            read = socket.skipBytes(size);
        }
        if (!read) {
            why = "an answer that ended early";
            return std::nullopt;
        }
    }
    return answer;
}

} // namespace platform::desk
