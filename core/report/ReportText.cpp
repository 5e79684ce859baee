/*
 * Builds the plain text of a problem report from strings the caller has already read.
 * problemReport joins the report's sections with blank lines: a header, the trimmed note, an
 * optional crash summary and environment, and one section per non-empty log. Each log goes through
 * reportLogTail, which masks titles and keeps the last whole lines. reportEnvironment describes
 * the settings, screens and tab groups by counts and bundle identifiers.
 */
#include "core/report/ReportText.h"

#include "core/log/EventLog.h"
#include "core/text/Unicode.h"

#include <algorithm>
#include <set>

namespace corvane::core {

namespace {

std::string trimmedWhiteSpace(std::string_view text) {
    const auto scalars = unicode::scalars(text);
    // With only white space, first is end and the reverse search has nothing to scan, so the
    // result is empty.
    const auto first = std::find_if_not(scalars.begin(), scalars.end(), unicode::isWhiteSpace);
    const auto last =
        std::find_if_not(scalars.rbegin(), std::make_reverse_iterator(first), unicode::isWhiteSpace);
    return unicode::utf8(std::u32string(first, last.base()));
}

// ["a", "b\"c"]: each element quoted, a quote or backslash inside escaped.
std::string quotedList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += '"';
        // Only quote and backslash are escaped; other bytes, line breaks included, are copied as
        // they are.
        for (char c : items[i]) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        out += '"';
    }
    return out + "]";
}

// Byte order of UTF-8 is the order of the scalar values.
std::string sortedList(const std::set<std::string>& items) {
    return quotedList({items.begin(), items.end()});
}

// The cast drops the fraction toward zero: 1439.9 gives "1439" and -0.5 gives "0".
std::string whole(double value) {
    return std::to_string(static_cast<long long>(value));
}

} // namespace

std::string reportLogTail(std::string_view text, std::size_t maxBytes) {
    // Titles are masked in the whole text first, so that a title the cut splits is still found whole.
    const std::string maskedText = EventLog::masked(text);
    std::string_view all = maskedText;
    if (all.size() <= maxBytes) {
        return maskedText;
    }
    // The text is longer than maxBytes here, so start is at least 1 and the byte before it can be
    // read.
    const std::size_t start = all.size() - maxBytes;
    std::string tail = unicode::utf8(unicode::scalars(all.substr(start)));
    // When the cut falls mid-line, the partial line is dropped through its line feed; a tail with
    // no line feed is kept whole. For example, "ab\ncd\n" with maxBytes 4 starts at "\ncd\n"
    // because byte 1 is 'b', and gives "cd\n".
    if (all[start - 1] != '\n') {
        if (auto lineFeed = tail.find('\n'); lineFeed != std::string::npos) {
            tail.erase(0, lineFeed + 1);
        }
    }
    return EventLog::masked(tail);
}

std::string problemReport(const std::string& header, const std::string& note,
                          const std::optional<std::string>& crash,
                          const std::optional<std::string>& environment, const std::vector<ReportLog>& logs,
                          std::size_t maxBytes) {
    std::vector<std::string> sections{header};
    // The note is trimmed and capped at reportNoteMax characters. A note of white space alone adds
    // no section.
    if (auto kept = unicode::graphemePrefix(trimmedWhiteSpace(note), reportNoteMax); !kept.empty()) {
        sections.push_back("--- 사용자가 쓴 글\n" + kept);
    }
    if (crash) {
        sections.push_back("--- crash\n" + *crash);
    }
    if (environment) {
        sections.push_back("--- 환경\n" + *environment);
    }
    for (const auto& log : logs) {
        // An empty log, as a missing or unreadable file gives, is left out rather than shown as an
        // empty section.
        if (!log.text.empty()) {
            sections.push_back("--- " + log.name + "\n" + reportLogTail(log.text, maxBytes));
        }
    }
    std::string out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        out += (i > 0 ? "\n\n" : "") + sections[i];
    }
    return out + "\n";
}

std::string reportEnvironment(const Settings& settings, const std::vector<Rect>& screens,
                              const std::vector<TabGroup>& groups) {
    std::vector<std::string> lines;
    lines.push_back("자동 묶기 켠 앱 " + sortedList(settings.autoGroupApps));
    lines.push_back("규칙 " + std::to_string(settings.rules.size()) + "개");
    for (std::size_t i = 0; i < settings.rules.size(); ++i) {
        const auto& rule = settings.rules[i];
        // The report says only whether a title condition exists, never its text. A condition of
        // blanks alone counts as none.
        const bool titled = !unicode::trimmedBlanks(rule.titleContains).empty();
        lines.push_back("  " + std::to_string(i + 1) + ". " + rule.bundleID +
                        (titled ? " (제목 조건 있음)" : ""));
    }
    lines.push_back("제외 앱 " + sortedList(settings.excludedApps));
    lines.push_back("화면 " + std::to_string(screens.size()) + "개 (첫째가 주 화면, 왼쪽 아래 기준 좌표)");
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const auto& screen = screens[i];
        lines.push_back("  " + std::to_string(i + 1) + ". " + whole(screen.size.width) + "x" +
                        whole(screen.size.height) + " 자리 " + whole(screen.minX()) + "," +
                        whole(screen.minY()));
    }
    lines.push_back("묶음 " + std::to_string(groups.size()) + "개");
    for (std::size_t i = 0; i < groups.size(); ++i) {
        std::vector<std::string> ids;
        for (const auto& tab : groups[i].tabs) {
            ids.push_back(tab.bundleID);
        }
        // Strip order, repeats kept.
        lines.push_back("  " + std::to_string(i + 1) + ". 탭 " + std::to_string(groups[i].tabs.size()) +
                        "개 " + quotedList(ids));
    }
    // Lines are joined with single line feeds and, unlike problemReport, end with no trailing
    // newline.
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += (i > 0 ? "\n" : "") + lines[i];
    }
    return out;
}

} // namespace corvane::core
