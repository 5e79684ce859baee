// A crash report as the crash notice and the problem report read it: any file gives a summary or none, and
// a summary never shows more than its frames.
#include "core/report/CrashReports.h"
#include "core/report/ReportText.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = corvane::fuzz::text(data, size);
    const auto summary = corvane::core::crashSummary(text);
    if (summary && std::count(summary->begin(), summary->end(), '\n') >
                       static_cast<std::ptrdiff_t>(corvane::core::crashSummaryFrames)) {
        corvane::fuzz::broken("crash report", "more frame lines than a summary shows");
    }
    // The report's log tails read the same kind of text.
    const auto tail = corvane::core::reportLogTail(text, size / 2);
    (void)tail;
    return 0;
}
