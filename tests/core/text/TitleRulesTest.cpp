/*
 * Checks the grouping rules that map an application's bundle identifier and window title to a
 * group name. ruleGroup takes the first rule whose identifier matches and whose trimmed text is
 * found in the title, with case, accents, width and decomposition folded. matches tests one rule,
 * and ruleWaitsForTitle says whether an untitled window should wait. ruleNewlyMatches compares the
 * groups two rule lists give, and ruleDecision turns a tab's group into joining an existing group
 * or forming a new one with a loose window.
 */
#include "core/text/TitleRules.h"

#include <gtest/gtest.h>

using namespace corvane::core;

namespace {

const std::string A = "com.example.a";
const std::string B = "com.example.b";
// "café" precomposed and decomposed.
const std::string cafeNFC = "caf\xC3\xA9";
const std::string cafeNFD = "cafe\xCC\x81";

// Prints a missing group as (none) in failure messages.
std::string show(const std::optional<std::string>& group) {
    return group ? *group : "(none)";
}

} // namespace

TEST(TitleRules, RuleGroup) {
    // A GroupRule holds the bundle identifier, the text and the group, and empty text matches any
    // title of the application.
    const GroupRule docs{A, "", "Docs"};
    const GroupRule reports{A, "report", "Reports"};
    struct Case {
        const char* name;
        std::vector<GroupRule> rules;
        std::string bundleID, title;
        std::optional<std::string> group;
    };
    // The bundle identifier is compared case-sensitively but canonically, unlike the text, which
    // is folded. Blanks are trimmed from the text but line breaks are not, so report\n is not
    // found in report. A blank or empty group never matches and the next rule is tried, and a
    // matching group is returned untrimmed.
    const Case cases[] = {
        {"first rule wins", {docs, reports}, A, "Q3 Report", "Docs"},
        {"first rule wins, other order", {reports, docs}, A, "Q3 Report", "Reports"},
        {"no match falls to the next rule", {reports, docs}, A, "Notes", "Docs"},
        {"other application", {docs, reports}, B, "Q3 Report", std::nullopt},
        {"bundle identifier is case-sensitive", {docs}, "COM.EXAMPLE.A", "x", std::nullopt},
        {"blanks around the text, capitals in the title", {{A, "  report\t", "R"}}, A, "Q3 REPORT", "R"},
        {"accented text matches the plain word", {{A, "r\xC3\xA9sum\xC3\xA9", "CV"}}, A, "my resume", "CV"},
        {"plain text matches the accented word", {{A, "resume", "CV"}}, A, "My R\xC3\xA9sum\xC3\xA9", "CV"},
        {"full-width title",
         {{A, "report", "R"}},
         A,
         "\xEF\xBC\xB2\xEF\xBC\xA5\xEF\xBC\xB0\xEF\xBC\xAF\xEF\xBC\xB2\xEF\xBC\xB4",
         "R"},
        {"decomposed text in a precomposed title", {{A, cafeNFD, "C"}}, A, "Le " + cafeNFC, "C"},
        {"ideographic spaces are trimmed", {{A, "\xE3\x80\x80report\xE3\x80\x80", "R"}}, A, "report", "R"},
        {"a syllable does not match inside a longer one", {{A, "사", "S"}}, A, "산책", std::nullopt},
        {"Korean text in a Korean title", {{A, "회의", "M"}}, A, "주간 회의록", "M"},
        {"line breaks are not trimmed", {{A, "report\n", "R"}}, A, "report", std::nullopt},
        {"blank text matches every title", {{A, " \t ", "All"}}, A, "", "All"},
        {"blank group never matches", {{A, "", " \t"}, {A, "", "Next"}}, A, "x", "Next"},
        {"empty group never matches", {{A, "", ""}}, A, "x", std::nullopt},
        {"group returned as stored", {{A, "", " Docs "}}, A, "x", " Docs "},
        {"decomposed bundle identifier", {{"com.caf\xC3\xA9", "", "C"}}, "com.cafe\xCC\x81", "x", "C"},
        {"no rules", {}, A, "x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ruleGroup(c.rules, c.bundleID, c.title), c.group)
            << c.name << ": got " << show(ruleGroup(c.rules, c.bundleID, c.title));
    }
}

TEST(TitleRules, MatchesIgnoresTheGroup) {
    // A rule with an empty group still matches here, though ruleGroup would skip it.
    EXPECT_TRUE(matches({A, " report ", ""}, A, "Report 1"));
    EXPECT_FALSE(matches({A, "report", "R"}, B, "Report 1"));
    EXPECT_FALSE(matches({A, "memo", "R"}, A, "Report 1"));
}

TEST(TitleRules, WaitsForTitle) {
    struct Case {
        const char* name;
        std::vector<GroupRule> rules;
        std::string title;
        bool waits;
    };
    // Waiting happens only for an empty title with a rule of this application whose text is not
    // blank, and a single space already counts as a title.
    const Case cases[] = {
        {"empty title, rule with text", {{A, "report", ""}}, "", true},
        {"title of one space", {{A, "report", "R"}}, " ", false},
        {"only rules without text", {{A, "", "R"}, {A, "  ", "S"}}, "", false},
        {"rule of another application", {{B, "report", "R"}}, "", false},
        {"titled window", {{A, "report", "R"}}, "Draft", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ruleWaitsForTitle(c.rules, A, c.title), c.waits) << c.name;
    }
}

TEST(TitleRules, NewlyMatches) {
    const std::vector<GroupRule> none;
    const std::vector<GroupRule> mail{{A, "", "Mail"}};
    const std::vector<GroupRule> mailDecomposed{{A, "", "Ma\xCC\x88il"}};
    const std::vector<GroupRule> mailComposed{{A, "", "M\xC3\xA4il"}};
    const std::vector<GroupRule> other{{A, "", "mail"}};
    // The result is true only when the new rules give a group different from the old ones. Case
    // counts, losing a match does not count, and canonically equal names are the same group.
    EXPECT_FALSE(ruleNewlyMatches(mail, mail, A, "x"));
    EXPECT_TRUE(ruleNewlyMatches(none, mail, A, "x"));
    EXPECT_TRUE(ruleNewlyMatches(other, mail, A, "x")); // case counts in group names
    EXPECT_FALSE(ruleNewlyMatches(mail, none, A, "x"));
    EXPECT_FALSE(ruleNewlyMatches(mailDecomposed, mailComposed, A, "x"));
}

TEST(TitleRules, Decision) {
    // Inbox (3) falls to Mail through the first rule, and the blank-text rule of B puts any window
    // of B in Mail too.
    const std::vector<GroupRule> rules{{A, "inbox", "Mail"}, {B, "", "Mail"}, {A, "draft", "Drafts"}};
    const RuleTab inbox{A, "Inbox (3)"};
    struct Case {
        const char* name;
        RuleTab tab;
        std::vector<RuleGroupTabs> groups;
        std::vector<RuleWindow> loose;
        std::optional<AutoGroupDecision> expected;
    };
    // Group 2 holds a B window, so it is Mail and is joined: it comes before group 1, and a
    // matching group is taken over loose window 7. In the second case no group is Mail, so loose
    // window 7 of B pairs with tab 9, while window 8 falls to Drafts. A Calendar title matches no
    // rule at all.
    const Case cases[] = {
        {"joins the first group with a tab of its set, even of another application",
         inbox,
         {{4, {{A, "Draft 1"}}}, {2, {{A, "Notes"}, {B, "anything"}}}, {1, {{A, "Inbox"}}}},
         {{7, {A, "inbox 2"}}},
         AutoGroupDecision::append(9, 2)},
        {"loose partner",
         inbox,
         {{4, {{A, "Draft 1"}}}},
         {{8, {A, "Draft"}}, {7, {B, "x"}}},
         AutoGroupDecision::newGroup({7, 9})},
        {"its own entry is no partner", inbox, {}, {{9, {A, "Inbox"}}}, AutoGroupDecision::none()},
        {"no partner", inbox, {{4, {{A, "Draft"}}}}, {}, AutoGroupDecision::none()},
        {"no rule applies", {A, "Calendar"}, {{1, {{A, "Inbox"}}}}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // 9 is the id of the tab being placed, so a loose entry with id 9 is not its own partner.
        // none() means a rule applies but no partner exists, while nullopt means no rule applies.
        const auto got = ruleDecision(rules, 9, c.tab, c.groups, c.loose);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << (got ? toString(*got) : "no decision");
    }
}
