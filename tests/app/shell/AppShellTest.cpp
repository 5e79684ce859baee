/*
 * Tests the shell's offer to group the front application's windows, and its grouping of a given
 * list of windows. Each test starts from the shell fixture with the shell active. offerFor brings
 * an application to the front, lets the simulated desktop settle, then reads groupableFrontApp,
 * which returns the application's name when grouping is offered and nothing otherwise. A
 * parameterised suite checks which windows count toward an offer. Other tests cover the
 * permission, a stalled or excluded application, an already grouped one, a missing bundle
 * identifier and this process itself. Grouping tests check the kept order and that a refused group
 * only writes one system log line.
 */
#include "Corvane/shell/AppShell.h"

#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/session/Session.h"
#include "app/shell/ShellFixture.h"
#include "core/store/Settings.h"
#include "platform/cg/OwnWindows.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;

namespace {

class AppShellTest : public test::ShellTest {
public:
    // A process identifier the fixture's desktop does not know; each test that uses it adds the
    // application itself.
    static constexpr platform::Pid paint = 503;

    void SetUp() override {
        ShellTest::SetUp();
        // Every test starts active; the permission test turns this off briefly to show that the
        // offer stays.
        shell->active = true;
    }

    // runUntilIdle lets the activation reach the shell before the question is asked, so the answer
    // concerns the application just activated.
    std::optional<std::string> offerFor(platform::Pid pid) {
        desk->activate(pid);
        desk->runUntilIdle();
        return shell->groupableFrontApp();
    }
    // Counts system log lines containing the fragment, so a test can require a message exactly
    // once rather than merely present.
    int systemLogged(std::string_view fragment) const {
        return static_cast<int>(
            std::count_if(systemLog.begin(), systemLog.end(),
                          [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
    }
};

// The front application's windows, and whether the menu offers to group them.
struct FrontWindows {
    const char* story;
    std::vector<platform::sim::WindowSpec> windows;
    bool offered;
};

// Lets googletest name a failing parameter by its story instead of dumping the struct's bytes.
void PrintTo(const FrontWindows& c, std::ostream* os) {
    *os << c.story;
}

class FrontAppOffer : public AppShellTest, public ::testing::WithParamInterface<FrontWindows> {};

} // namespace

// Paint gets exactly the case's windows, so the offer depends on them alone. The cases show that
// one window is not enough, and that a window at alpha 0 or on layer 3 does not count as a second
// one. A 200 by 200 window and a dialog both still count.
TEST_P(FrontAppOffer, CountsOnlyOrdinaryShowingWindows) {
    desk->addApp({.pid = paint, .bundleID = "com.example.paint", .name = "Paint"});
    for (const auto& window : GetParam().windows) {
        desk->addWindow(paint, window);
    }
    const auto offer = offerFor(paint);
    EXPECT_EQ(offer, GetParam().offered ? std::optional<std::string>("Paint") : std::nullopt)
        << GetParam().story;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FrontAppOffer,
    ::testing::Values(FrontWindows{"two ordinary windows", {{}, {}}, true},
                      FrontWindows{"one ordinary window", {{}}, false},
                      FrontWindows{"one ordinary, one at alpha 0", {{}, {.alpha = 0}}, false},
                      FrontWindows{"one ordinary, one above the normal layer", {{}, {.layer = 3}}, false},
                      FrontWindows{"a narrow window and a dialog still count",
                                   {{.frame = {0, 0, 200, 200}}, {.subrole = "AXDialog"}},
                                   true}));

// Checks each condition in turn and restores it before the next, so each false result has a single
// cause.
TEST_F(AppShellTest, TheFrontApplicationIsNotOfferedWhenItMayNotBeGrouped) {
    EXPECT_EQ(offerFor(notes), "Notes");

    shell->active = false;
    // Without the permission the offer still stands; the message records what choosing it then
    // does.
    EXPECT_EQ(shell->groupableFrontApp(), "Notes")
        << "offered without the permission: choosing it shows onboarding";
    shell->active = true;

    engine->markStalled(notes);
    EXPECT_FALSE(shell->groupableFrontApp()) << "it does not answer";
    // Clearing the stall lets the later checks see Notes as answering again.
    engine->stalled.clear();

    store->update([](core::Settings& s) { s.excludedApps.insert("com.example.notes"); });
    EXPECT_FALSE(shell->groupableFrontApp()) << "excluded by the settings";
    store->update([](core::Settings& s) { s.excludedApps.erase("com.example.notes"); });
    // The offer returns once the exclusion is removed, which shows the exclusion alone withheld
    // it.
    EXPECT_EQ(shell->groupableFrontApp(), "Notes");

    // Grouping n1 with Mail's m1 leaves n2 as Notes' only ungrouped window, and one window is not
    // offered.
    group({n1, m1});
    EXPECT_FALSE(shell->groupableFrontApp()) << "one window left outside a group";
}

TEST_F(AppShellTest, TheFrontApplicationIsNotOfferedWhenItIsThisOneOrHasNoBundleIdentifier) {
    // Takes whichever bundle identifier comes first among the built-in exclusions. The application
    // gets two ordinary windows, so only the exclusion can explain the refusal.
    const auto builtIn = *core::Settings::defaultExcludedApps().begin();
    desk->addApp({.pid = paint, .bundleID = builtIn, .name = "System"});
    desk->addWindow(paint, {});
    desk->addWindow(paint, {});
    EXPECT_FALSE(offerFor(paint)) << "excluded by default";

    constexpr platform::Pid unnamed = 504;
    // Added with no bundle identifier but two ordinary windows.
    desk->addApp({.pid = unnamed, .name = "Tool"});
    desk->addWindow(unnamed, {});
    desk->addWindow(unnamed, {});
    EXPECT_FALSE(offerFor(unnamed)) << "no bundle identifier";

    // Two real windows of this process at the normal level give it as many showing windows as an
    // offered application has.
    for (int i = 0; i < 2; ++i) {
        platform::cg::orderFrontRegardless(
            platform::cg::createWindow(platform::cg::normalWindowLevel, {100, 100, 400, 300}));
    }
    const auto own = platform::workspace::currentApplication().pid;
    EXPECT_FALSE(offerFor(own)) << "this application";
    // Confirms this process really was in front, so the refusal is not the result of a failed
    // activation.
    ASSERT_EQ(platform::workspace::frontmostApplication()->pid, own);
}

// Creating and then destroying the Draft window yields a known identifier that is gone; 9999 was
// never made.
TEST_F(AppShellTest, GroupingKeepsTheGivenOrderAndDropsWindowsThatAreGone) {
    const auto gone = desk->addWindow(mail, {.title = "Draft"});
    desk->runUntilIdle();
    desk->destroyWindow(gone);
    desk->runUntilIdle();

    // Both dead identifiers are dropped. The remaining three keep the order given here, not their
    // applications' order.
    shell->groupWindows({m1, gone, n2, 9999, n1});
    desk->runUntilIdle();
    ASSERT_EQ(engine->groups.size(), 1u);
    std::vector<std::uint32_t> tabs;
    for (const auto& tab : only().tabs) {
        tabs.push_back(tab.windowID);
    }
    EXPECT_EQ(tabs, (std::vector<std::uint32_t>{m1, n2, n1}));
    // The first window listed becomes the active tab, and it is the one in front.
    EXPECT_EQ(only().active, 0) << "the first window is shown";
    EXPECT_EQ(frontmostOf({m1, n2, n1}), m1);
}

TEST_F(AppShellTest, ARefusedGroupIsOnlyLogged) {
    const auto gone = desk->addWindow(mail, {.title = "Draft"});
    desk->runUntilIdle();
    desk->destroyWindow(gone);
    desk->runUntilIdle();
    // Taking the event count before the call lets the test assert that the refused group adds
    // none.
    const auto before = engine->events.size();

    // Once the gone window is dropped only n1 is left, and no group is made.
    shell->groupWindows({n1, gone});
    desk->runUntilIdle();
    EXPECT_TRUE(engine->groups.empty());
    EXPECT_EQ(systemLogged("Corvane: 묶기 실패 서로 다른 창 번호 둘 이상"), 1);
    EXPECT_EQ(systemLog.size(), 1u) << "one line";
    EXPECT_EQ(engine->events.size(), before) << "nothing else";
    // A refused group also writes nothing to the saved state.
    EXPECT_EQ(saves, 0);
}
