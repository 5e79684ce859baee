#pragma once

#include "core/decide/AutoGroupDecision.h"
#include "core/store/GroupRule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::core {

// A window as the title rules see it.
struct RuleTab {
    std::string bundleID;
    // The window's accessibility title.
    std::string title;
    friend bool operator==(const RuleTab&, const RuleTab&) = default;
};

// An existing group for the rule decision: the caller's key and its tabs.
struct RuleGroupTabs {
    int key = 0;
    std::vector<RuleTab> tabs;
    friend bool operator==(const RuleGroupTabs&, const RuleGroupTabs&) = default;
};

// An ungrouped window for the rule decision.
struct RuleWindow {
    std::uint32_t id = 0;
    RuleTab tab;
    friend bool operator==(const RuleWindow&, const RuleWindow&) = default;
};

// Bundle identifiers compare under canonical equivalence; the text, trimmed of spaces and tabs, is searched
// in the title ignoring case, diacritics and width. An empty or blank text matches every title.
bool matches(const GroupRule& rule, std::string_view bundleID, std::string_view title);

// The group (as stored) of the first rule with a non-blank group that matches; earlier rules win.
std::optional<std::string> ruleGroup(const std::vector<GroupRule>& rules, std::string_view bundleID,
                                     std::string_view title);

// Whether a window without a title yet should wait for one: some rule of its application looks at titles.
bool ruleWaitsForTitle(const std::vector<GroupRule>& rules, std::string_view bundleID,
                       std::string_view title);

// Whether an edit of the rules gives the window a group it did not have before.
bool ruleNewlyMatches(const std::vector<GroupRule>& oldRules, const std::vector<GroupRule>& newRules,
                      std::string_view bundleID, std::string_view title);

// None when no rule applies (the caller falls back to the same-application decision); the decision `none`
// when a rule applies but the window has no partner yet. `groups` are in recency order.
std::optional<AutoGroupDecision> ruleDecision(const std::vector<GroupRule>& rules, std::uint32_t window,
                                              const RuleTab& tab, const std::vector<RuleGroupTabs>& groups,
                                              const std::vector<RuleWindow>& loose);

} // namespace corvane::core
