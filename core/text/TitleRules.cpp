/*
 * Applies grouping rules to windows. A rule matches when its bundle identifier is canonically
 * equal to the window's and its trimmed text, folded, occurs in the folded title. ruleGroup
 * returns the group of the first matching rule with a non-blank group. The other functions build
 * on it: deciding whether an untitled window should wait, detecting a group gained through a rule
 * edit, and choosing whether a window joins an existing group or forms a new one with a loose
 * window.
 */
#include "core/text/TitleRules.h"

#include "core/text/Unicode.h"

namespace corvane::core {

namespace {

using unicode::trimmedBlanks;

// The rule's own test, with the title already folded for searching.
bool matchesFolded(const GroupRule& rule, std::string_view bundleID, const std::string& foldedTitle) {
    if (!unicode::canonicallyEqual(rule.bundleID, bundleID)) {
        return false;
    }
    // A blank text matches every title of the application, so a rule with only a bundle identifier
    // groups all its windows.
    const std::string needle = trimmedBlanks(rule.titleContains);
    return needle.empty() || foldedTitle.find(unicode::foldForSearch(needle)) != std::string::npos;
}

bool sameGroup(const std::optional<std::string>& group, const std::string& wanted) {
    return group && unicode::canonicallyEqual(*group, wanted);
}

} // namespace

bool matches(const GroupRule& rule, std::string_view bundleID, std::string_view title) {
    return matchesFolded(rule, bundleID, unicode::foldForSearch(title));
}

std::optional<std::string> ruleGroup(const std::vector<GroupRule>& rules, std::string_view bundleID,
                                     std::string_view title) {
    // The title is folded once per call and shared by every rule tested.
    const std::string foldedTitle = unicode::foldForSearch(title);
    for (const auto& rule : rules) {
        if (!trimmedBlanks(rule.group).empty() && matchesFolded(rule, bundleID, foldedTitle)) {
            // The group is returned as stored, untrimmed; comparisons go through sameGroup's
            // canonical equality.
            return rule.group;
        }
    }
    return std::nullopt;
}

bool ruleWaitsForTitle(const std::vector<GroupRule>& rules, std::string_view bundleID,
                       std::string_view title) {
    // Only an exactly empty title waits; a title of spaces is tested by the rules as it is.
    if (!title.empty()) {
        return false;
    }
    for (const auto& rule : rules) {
        if (unicode::canonicallyEqual(rule.bundleID, bundleID) &&
            !trimmedBlanks(rule.titleContains).empty()) {
            return true;
        }
    }
    return false;
}

bool ruleNewlyMatches(const std::vector<GroupRule>& oldRules, const std::vector<GroupRule>& newRules,
                      std::string_view bundleID, std::string_view title) {
    const auto now = ruleGroup(newRules, bundleID, title);
    if (!now) {
        return false;
    }
    // True when the window had no group before or had a different one. A different winning rule
    // that names the same group gives false.
    return !sameGroup(ruleGroup(oldRules, bundleID, title), *now);
}

std::optional<AutoGroupDecision> ruleDecision(const std::vector<GroupRule>& rules, std::uint32_t window,
                                              const RuleTab& tab, const std::vector<RuleGroupTabs>& groups,
                                              const std::vector<RuleWindow>& loose) {
    const auto group = ruleGroup(rules, tab.bundleID, tab.title);
    if (!group) {
        return std::nullopt;
    }
    // Groups come in recency order, so the most recent group with a member that the rules place in
    // the same group wins. Each member is judged by its own title and application.
    for (const auto& g : groups) {
        for (const auto& member : g.tabs) {
            if (sameGroup(ruleGroup(rules, member.bundleID, member.title), *group)) {
                return AutoGroupDecision::append(window, g.key);
            }
        }
    }
    for (const auto& other : loose) {
        // The window is skipped so it cannot pair with itself. The first loose window, in list
        // order, whose rule group is the same becomes the partner.
        if (other.id != window && sameGroup(ruleGroup(rules, other.tab.bundleID, other.tab.title), *group)) {
            return AutoGroupDecision::newGroup({other.id, window});
        }
    }
    // A rule applies but there is no partner yet: leave the window alone rather than fall back.
    return AutoGroupDecision::none();
}

} // namespace corvane::core
