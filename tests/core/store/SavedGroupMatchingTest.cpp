#include "core/store/SavedGroupMatching.h"

#include "core/text/TitleHash.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::core;

namespace {

const std::string app = "com.example.app";
const std::string salt = "0123456789abcdef0123456789abcdef";

SavedTab tab(const std::string& title, std::optional<std::string> document = std::nullopt) {
    return SavedTab(app, title, Rect{0, 0, 800, 600}, Size{700, 500}, std::nullopt, std::nullopt,
                    std::nullopt, std::move(document));
}

LiveWindow window(std::uint32_t id, const std::string& title, int appOrder = 0, std::int32_t pid = 100,
                  std::optional<std::string> document = std::nullopt) {
    return LiveWindow(id, pid, app, title, Rect{10, 10, 800, 600}, appOrder, std::move(document));
}

// The matched window numbers, 0 for none.
std::vector<std::vector<std::uint32_t>>
ids(const std::vector<std::vector<std::optional<LiveWindow>>>& matches) {
    std::vector<std::vector<std::uint32_t>> out;
    for (const auto& group : matches) {
        out.emplace_back();
        for (const auto& m : group) {
            out.back().push_back(m ? m->windowID : 0);
        }
    }
    return out;
}

using Ids = std::vector<std::vector<std::uint32_t>>;

TEST(MatchTabs, EqualTitlesGoInWindowOrder) {
    const SavedGroup g({tab("Inbox"), tab("Inbox")}, 0);
    // appOrder first, then pid, then window number.
    const std::vector<LiveWindow> live{window(5, "Inbox", 1, 1), window(9, "Inbox", 0, 200),
                                       window(7, "Inbox", 0, 200), window(3, "Inbox", 0, 300)};
    EXPECT_EQ(ids(matchTabs({g}, live, false, {}, std::nullopt)), (Ids{{7, 9}}));
}

TEST(MatchTabs, SameWindowOnlyWithinTheBootAndTheBundle) {
    SavedTab t = tab("");
    t.pid = 100;
    t.windowID = 4;
    const SavedGroup g({t}, 0);
    EXPECT_EQ(ids(matchTabs({g}, {window(4, "x")}, true, {}, std::nullopt)), (Ids{{4}}));
    EXPECT_EQ(ids(matchTabs({g}, {window(4, "x")}, false, {}, std::nullopt)), (Ids{{0}}));
    LiveWindow other = window(4, "x");
    other.bundleID = "com.example.other";
    EXPECT_EQ(ids(matchTabs({g}, {other}, true, {}, std::nullopt)), (Ids{{0}}));
    LiveWindow otherPid = window(4, "x", 0, 101);
    EXPECT_EQ(ids(matchTabs({g}, {otherPid}, true, {}, std::nullopt)), (Ids{{0}}));
}

TEST(MatchTabs, StrongerEvidenceWinsAcrossGroups) {
    // Window 1 has group 1's document and group 0's title: the document pass runs first.
    const SavedGroup first({tab("Notes")}, 0);
    const SavedGroup second({tab("Other", "/d/notes.txt")}, 0);
    const std::vector<LiveWindow> live{window(1, "Notes", 0, 100, "/d/notes.txt"), window(2, "Notes")};
    EXPECT_EQ(ids(matchTabs({first, second}, live, false, {}, std::nullopt)), (Ids{{2}, {1}}));

    // A window whose title equals tab A's (group 2) and whose normalised title equals tab B's (group 1).
    const SavedGroup groupB({tab("\u25CF Report")}, 0);
    const SavedGroup groupA({tab("Report")}, 0);
    EXPECT_EQ(ids(matchTabs({groupB, groupA}, {window(3, "Report")}, false, {}, std::nullopt)),
              (Ids{{0}, {3}}));
}

// One window offers evidence to two groups: the weaker evidence to the first group, the stronger to the
// second. Every pass runs over all groups before the next, so the second group gets the window.
TEST(MatchTabs, EachPassWinsOverEveryLaterPassAcrossGroups) {
    const LiveWindow w = window(7, "Report", 0, 100, "/d/r.txt");
    SavedTab sameWindow = tab("Other 1");
    sameWindow.pid = 100;
    sameWindow.windowID = 7;
    struct Evidence {
        const char* name;
        SavedTab tab;
    };
    // Strongest first; the hashed forms stand in for the plain ones in the session file.
    for (const bool hashed : {false, true}) {
        const std::vector<Evidence> chain{
            {"same window", sameWindow},
            {"same document", tab("Other 2", "/d/r.txt")},
            {"same title", hashed ? tab("Report").hidingTitle(salt) : tab("Report")},
            {"same normalised title", hashed ? tab("\u25CF Report").hidingTitle(salt) : tab("\u25CF Report")},
            {"loose", tab("Other 3")},
        };
        for (std::size_t strong = 0; strong < chain.size(); ++strong) {
            for (std::size_t weak = strong + 1; weak < chain.size(); ++weak) {
                const SavedGroup first({chain[weak].tab}, 0);
                const SavedGroup second({chain[strong].tab}, 0);
                EXPECT_EQ(ids(matchTabs({first, second}, {w}, true, {7}, salt)), (Ids{{0}, {7}}))
                    << chain[strong].name << " over " << chain[weak].name << (hashed ? ", hashed" : "");
                // Alone, the weaker evidence is enough.
                EXPECT_EQ(ids(matchTabs({first}, {w}, true, {7}, salt)), (Ids{{7}}))
                    << chain[weak].name << (hashed ? ", hashed" : "");
            }
        }
    }
}

TEST(MatchTabs, HashedTitlesNeedTheSalt) {
    SavedTab hashed = tab("Inbox").hidingTitle(salt);
    const SavedGroup g({hashed}, 0);
    EXPECT_EQ(ids(matchTabs({g}, {window(1, "Inbox")}, false, {}, salt)), (Ids{{1}}));
    EXPECT_EQ(ids(matchTabs({g}, {window(1, "Inbox")}, false, {}, std::nullopt)), (Ids{{0}}));
    EXPECT_EQ(ids(matchTabs({g}, {window(1, "Inbox")}, false, {}, "another salt")), (Ids{{0}}));
    EXPECT_EQ(ids(matchTabs({g}, {window(1, "Inbox")}, false, {1}, std::nullopt)), (Ids{{1}})) << "loose";
}

TEST(MatchTabs, NormalisedTitlesPlainAndHashed) {
    const SavedGroup hidden({tab("Report.docx \u2014 Edited").hidingTitle(salt)}, 0);
    EXPECT_EQ(ids(matchTabs({hidden}, {window(1, "Report.docx")}, false, {}, salt)), (Ids{{1}}));
    // The hash of the title stands in when the normalised title equals it.
    const SavedGroup inbox({tab("Inbox").hidingTitle(salt)}, 0);
    EXPECT_EQ(ids(matchTabs({inbox}, {window(1, "* Inbox")}, false, {}, salt)), (Ids{{1}}));
    // A title that normalises to nothing matches no window by normalised title.
    const SavedGroup star({tab("*").hidingTitle(salt)}, 0);
    EXPECT_EQ(ids(matchTabs({star}, {window(1, "(3)")}, false, {}, salt)), (Ids{{0}}));
    const SavedGroup plainStar({tab("*")}, 0);
    EXPECT_EQ(ids(matchTabs({plainStar}, {window(1, "(3)")}, false, {}, std::nullopt)), (Ids{{0}}));
    const SavedGroup plain({tab("(2) Mail \u2014 Edited")}, 0);
    EXPECT_EQ(ids(matchTabs({plain}, {window(1, "Mail *")}, false, {}, std::nullopt)), (Ids{{1}}));
}

TEST(MatchTabs, LooseWindowsAndDocuments) {
    const std::vector<LiveWindow> live{window(1, "x", 0, 100, "/d/a.txt")};
    const SavedGroup otherDoc({tab("y", "/d/b.txt")}, 0);
    const SavedGroup noDoc({tab("y")}, 0);
    EXPECT_EQ(ids(matchTabs({otherDoc}, live, false, {1}, std::nullopt)), (Ids{{0}}));
    EXPECT_EQ(ids(matchTabs({noDoc}, live, false, {1}, std::nullopt)), (Ids{{1}}));
    EXPECT_EQ(ids(matchTabs({noDoc}, live, false, {}, std::nullopt)), (Ids{{0}}));
}

TEST(MatchTabs, NothingToMatch) {
    const SavedGroup g({tab("a"), tab("b")}, 0);
    EXPECT_EQ(ids(matchTabs({g}, {}, true, {}, salt)), (Ids{{0, 0}}));
    EXPECT_TRUE(matchTabs({}, {window(1, "a")}, true, {}, salt).empty());
    EXPECT_TRUE(restoreGroups({g}, {}, true, {}, salt).empty());
    EXPECT_TRUE(restoreGroups({}, {window(1, "a")}, true, {}, salt).empty());
}

TEST(RestoreGroups, NeedsTwoTabsAndKeepsTheWindowsOfASkippedGroup) {
    const SavedGroup thin({tab("a"), tab("b"), tab("c")}, 0);
    const SavedGroup later({tab("z"), tab("y")}, 0);
    // Window 1 is a for the first group; it is also loose and could serve the second group's "y".
    const std::vector<LiveWindow> live{window(1, "a"), window(2, "z")};
    const auto restored = restoreGroups({thin, later}, live, false, {1}, std::nullopt);
    EXPECT_TRUE(restored.empty());
}

TEST(RestoreGroups, MapsActiveSplitAndSizes) {
    SavedGroup g({tab("a"), tab("b"), tab("c")}, 2, SavedSplit(std::nullopt, 0, Size{1600, 600}, 0.3, true));
    LiveWindow a = window(1, "a");
    a.rect = Rect{5, 5, 801, 599}; // within a point of the saved frame: the saved size stays
    LiveWindow c = window(3, "c");
    c.rect = Rect{5, 5, 801.5, 600}; // beyond: the window's own size
    auto restored = restoreGroups({SavedGroup{}, g}, {c, a}, false, {}, std::nullopt);
    ASSERT_EQ(restored.size(), 1u);
    const RestoredGroup& r = restored[0];
    EXPECT_EQ(r.saved, 1);
    ASSERT_EQ(r.tabs.size(), 2u);
    EXPECT_EQ(r.tabs[0], (RestoredTab{a, a.rect, Size{700, 500}, 0}));
    EXPECT_EQ(r.tabs[1], (RestoredTab{c, c.rect, Size{801.5, 600}, 2}));
    EXPECT_EQ(r.active, 1);
    EXPECT_EQ(r.split, SavedSplit(1, 0, Size{1600, 600}, 0.3, true)) << "left is the active tab's position";

    // The active tab unmatched: 0. The right pane unmatched: no split.
    g.active = 1;
    g.split = SavedSplit(0, 1, Size{1, 1});
    restored = restoreGroups({g}, {a, c}, false, {}, std::nullopt);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].active, 0);
    EXPECT_FALSE(restored[0].split);
}

} // namespace
