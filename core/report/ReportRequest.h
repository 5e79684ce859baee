#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a problem report sends and what the report service answers: the multipart body with attachments,
// the answer's report number, and the prepared e-mail offered when sending fails.
namespace corvane::core {

// "--boundary", the report as the text part "report", each attachment as part "1", "2", … of bytes, then
// "--boundary--". Every line ends with CR LF; the files' own names are never sent.
std::string reportMultipart(std::string_view report, const std::vector<std::string>& files,
                            std::string_view boundary);

// The report number of the service's answer: status 200 exactly and a JSON object whose "id" is text.
std::optional<std::string> reportNumber(long status, std::string_view body);

// "mailto:to?subject=…&body=…" with every character but letters, marks and digits percent-encoded; none
// when the address cannot stand in such a link.
std::optional<std::string> mailDraftURL(std::string_view to, std::string_view subject, std::string_view body);

// Mail programs refuse longer links.
inline constexpr std::size_t mailLinkBytesMax = 8000;
// Said at the end of a note that was cut to fit the link.
inline constexpr std::string_view mailNoteCutMarker = "[… cut to fit an e-mail]";

// The e-mail text of a report: "version, system", the note as typed and the crash text. When its link to
// `to` with `subject` would be longer than mailLinkBytesMax, the note (then the crash text) is cut to fit
// and ends with mailNoteCutMarker.
std::string reportMailText(std::string_view versionText, std::string_view systemText, std::string_view note,
                           std::string_view crashText, std::string_view to, std::string_view subject);

} // namespace corvane::core
