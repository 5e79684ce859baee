#pragma once

#include "core/model/TabGroup.h"
#include "core/store/Settings.h"
#include "platform/base/Geometry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of a problem report: a header, the user's note, the crash summary, the environment and the tails
// of the logs. Pure: the sender reads the files and hands their texts in.
namespace corvane::core {

// Characters of the user's note that a report keeps.
inline constexpr std::size_t reportNoteMax = 5000;
// Attachments one report may carry, and the bytes they may hold together (decimal).
inline constexpr std::size_t reportFilesMax = 5;
inline constexpr std::size_t reportFilesBytes = 20'000'000;

struct ReportLog {
    std::string name; // the section's title, such as "Corvane.log"
    std::string text; // the whole file, "" when missing or unreadable
};

std::string problemReport(const std::string& header, const std::string& note,
                          const std::optional<std::string>& crash,
                          const std::optional<std::string>& environment, const std::vector<ReportLog>& logs,
                          std::size_t maxBytes);

// The last maxBytes bytes of a log, from a whole line on, with window titles masked.
std::string reportLogTail(std::string_view text, std::size_t maxBytes);

// Screens in the toolkit's coordinates (origin bottom-left of the main screen), the main screen first.
std::string reportEnvironment(const Settings& settings, const std::vector<Rect>& screens,
                              const std::vector<TabGroup>& groups);

} // namespace corvane::core
