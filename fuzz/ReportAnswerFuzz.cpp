// The report service's answer: any body with any status gives a report number or none, and a number only
// for status 200.
#include "core/report/ReportRequest.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = corvane::fuzz::text(data, size);
    const auto number = corvane::core::reportNumber(200, body);
    if (corvane::core::reportNumber(201, body)) {
        corvane::fuzz::broken("report answer", "a number from status 201");
    }
    if (number) {
        // The number is shown in an alert and may go into a mail link.
        (void)corvane::core::mailDraftURL("support@halvory.kr", "Corvane crash report", *number);
    }
    return 0;
}
