// The title-rule JSON form: a rule object decodes or throws DecodeError, a decoded rule encodes and decodes
// back equal, and matching it against any title is safe.
#include "core/text/TitleRules.h"
#include "fuzz/FuzzSupport.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    core::GroupRule rule;
    try {
        rule = json::decodeAs<core::GroupRule>(json::parse(fuzz::text(data, size)));
    } catch (const json::DecodeError&) {
        return 0;
    }
    if (json::decodeAs<core::GroupRule>(json::parse(core::encode(rule).dump())) != rule) {
        fuzz::broken("title rule", "an encoded rule decodes back different");
    }
    // The rule's own texts serve as the window: they hold whatever the fuzzer put in them.
    const std::vector<core::GroupRule> rules{rule};
    for (const std::string& title : {rule.titleContains, rule.group, std::string("Inbox — Mail")}) {
        (void)core::matches(rule, rule.bundleID, title);
        (void)core::ruleGroup(rules, rule.bundleID, title);
        (void)core::ruleWaitsForTitle(rules, rule.bundleID, title);
    }
    return 0;
}
