/*
 * Builds what a problem report sends to the service and the e-mail offered instead.
 * reportMultipart assembles the form body, and reportNumber reads the service's reply.
 * mailDraftURL turns an address, subject and body into a percent-encoded mailto link.
 * reportMailText shortens the note, then the crash text, with the binary search in cutToFit until
 * that link fits within mailLinkBytesMax.
 */
#include "core/report/ReportRequest.h"

#include "core/text/Unicode.h"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>

#include <cstdio>
#include <functional>

namespace corvane::core {

namespace {

void appendLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

// Only Unicode letters (L*), marks (M*) and decimal digits (Nd) stay unescaped; spaces,
// punctuation and symbols are encoded.
bool staysPlain(char32_t scalar) {
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(scalar));
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0;
}

std::string percentEncoded(std::string_view text) {
    std::string out;
    for (char32_t scalar : unicode::scalars(text)) {
        const std::string bytes = unicode::utf8(scalar);
        if (staysPlain(scalar)) {
            out += bytes;
            continue;
        }
        // Each UTF-8 byte of the character gets its own upper-case escape, so a space gives %20
        // and a three-byte character gives three escapes; the buffer holds the three characters
        // and the NUL.
        for (unsigned char byte : bytes) {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            out += escape;
        }
    }
    return out;
}

std::string mailText(std::string_view versionText, std::string_view systemText, std::string_view note,
                     std::string_view crashText) {
    std::string out = std::string(versionText) + ", " + std::string(systemText) + "\n\n";
    if (!note.empty()) {
        out += std::string(note) + "\n\n";
    }
    return out + std::string(crashText) + "\n";
}

// The longest prefix, in whole characters, for which `fits` holds; its text gains the marker when cut.
std::string cutToFit(std::string_view text, const std::function<bool(const std::string&)>& fits) {
    if (fits(std::string(text))) {
        return std::string(text);
    }
    const auto characters = unicode::graphemes(text);
    auto cut = [&](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            out += characters[i];
        }
        // cut(0) is the marker alone, with no leading space. Each candidate is measured with its
        // marker, so the marker counts against the limit.
        return out + (n > 0 ? " " : "") + std::string(mailNoteCutMarker);
    };
    std::size_t low = 0;
    std::size_t high = characters.size();
    while (low < high) {
        // Rounding mid up makes each step progress: with 10 characters, low 0 and high 10 try 5,
        // then 8 or 2, until low is the largest count that fits, or 0.
        const std::size_t mid = (low + high + 1) / 2;
        if (fits(cut(mid))) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return cut(low);
}

} // namespace

std::string reportMultipart(std::string_view report, const std::vector<std::string>& files,
                            std::string_view boundary) {
    const std::string separator = "--" + std::string(boundary);
    std::string out;
    appendLine(out, separator);
    appendLine(out, "Content-Disposition: form-data; name=\"report\"");
    appendLine(out, "Content-Type: text/plain; charset=utf-8");
    appendLine(out, "");
    appendLine(out, report);
    // Parts are named by position from 1. The file bytes go in raw, with no encoding, followed by
    // CR LF before the next separator.
    for (std::size_t i = 0; i < files.size(); ++i) {
        appendLine(out, separator);
        appendLine(out, "Content-Disposition: form-data; name=\"file\"; filename=\"" + std::to_string(i + 1) +
                            "\"");
        appendLine(out, "Content-Type: application/octet-stream");
        appendLine(out, "");
        out += files[i];
        out += "\r\n";
    }
    appendLine(out, separator + "--");
    return out;
}

std::optional<std::string> reportNumber(long status, std::string_view body) {
    if (status != 200) {
        return std::nullopt;
    }
    // Without exceptions, malformed JSON parses to a discarded value, which is not an object, so a
    // bad body also gives none.
    const auto answer = nlohmann::json::parse(body, nullptr, /*allow_exceptions*/ false);
    if (!answer.is_object()) {
        return std::nullopt;
    }
    auto id = answer.find("id");
    if (id == answer.end() || !id->is_string()) {
        return std::nullopt;
    }
    return id->get<std::string>();
}

std::optional<std::string> mailDraftURL(std::string_view to, std::string_view subject,
                                        std::string_view body) {
    for (unsigned char c : to) {
        // The address goes into the link unencoded, so control bytes, space, DEL and the
        // characters that start or split the query reject it; bytes above 0x7F pass.
        if (c <= ' ' || c == 0x7F || c == '?' || c == '&' || c == '#') {
            return std::nullopt;
        }
    }
    return "mailto:" + std::string(to) + "?subject=" + percentEncoded(subject) +
           "&body=" + percentEncoded(body);
}

std::string reportMailText(std::string_view versionText, std::string_view systemText, std::string_view note,
                           std::string_view crashText, std::string_view to, std::string_view subject) {
    auto fitsWith = [&](std::string_view keptNote, std::string_view keptCrash) {
        auto link = mailDraftURL(to, subject, mailText(versionText, systemText, keptNote, keptCrash));
        // An address that cannot form a link counts as fitting at any length, so the text then
        // comes back uncut.
        return !link || link->size() <= mailLinkBytesMax;
    };
    const std::string keptNote =
        cutToFit(note, [&](const std::string& candidate) { return fitsWith(candidate, crashText); });
    if (fitsWith(keptNote, crashText)) {
        return mailText(versionText, systemText, keptNote, crashText);
    }
    // Not even the shortest note leaves room: drop it and cut the crash text instead.
    const std::string keptCrash = cutToFit(
        crashText, [&](const std::string& candidate) { return fitsWith(mailNoteCutMarker, candidate); });
    // The crash text was sized with the marker standing as the note, so the empty note written
    // here only makes the link shorter.
    return mailText(versionText, systemText, note.empty() ? "" : mailNoteCutMarker, keptCrash);
}

} // namespace corvane::core
