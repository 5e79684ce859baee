// The update feed as the updater reads it: any answer parses to an offer or a reason, never more; an offer's
// version compares safely with the running one and with itself.
#include "fuzz/FuzzSupport.h"
#include "platform/system/UpdateFeed.h"

#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::updates;
    const auto parsed = parseFeed(corvane::fuzz::text(data, size));
    const auto* offer = std::get_if<UpdateInfo>(&parsed);
    if (!offer) {
        if (std::get<std::string>(parsed).empty()) {
            corvane::fuzz::broken("update feed", "a refusal without a reason");
        }
        return 0;
    }
    (void)isNewerVersion(offer->displayVersion, "1.4.2");
    if (isNewerVersion(offer->displayVersion, offer->displayVersion) == true) {
        corvane::fuzz::broken("update feed", "a version newer than itself");
    }
    return 0;
}
