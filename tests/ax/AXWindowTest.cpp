/*
 * Checks the accessibility window handle against a simulated desktop that runs on virtual time,
 * with two Notes windows and a Mail application that has none. The tests cover listing and lookup,
 * attribute reads, liveness, closing, raising by activation mode and the focus line. Failures are
 * injected through the desktop's attribute and window-number overrides and through hang and
 * recover. That lets each test tell an application that answered with an error, which gives an
 * empty or default result, from one that did not answer at all, which gives nullopt.
 */
#include "ax/AXWindow.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/sim/Desktop.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::ax;
using namespace std::chrono_literals;
namespace pax = platform::ax;
namespace sim = platform::sim;

namespace {

constexpr platform::Pid notes = 501;
constexpr platform::Pid mail = 502;

class AXWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Virtual time makes runUntilIdle drain every pending desktop event at once, so the tests
        // need no real waiting.
        desk = sim::Desktop::virtualTime();
        desk->addDisplay({.frame = {0, 0, 1440, 900}});
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        desk->addApp({.pid = mail, .bundleID = "com.example.mail", .name = "Mail"});
        w1 = desk->addWindow(notes, {.frame = {100, 100, 800, 600}, .title = "Groceries"});
        // w2 is added after w1, and the listing test expects it first in the application's order.
        w2 = desk->addWindow(notes, {.frame = {200, 150, 500, 400}, .title = "Todo"});
        // Settles the window creation before any test reads the accessibility tree.
        desk->runUntilIdle();
    }

    // Dereferences make's optional without a check and assumes the window belongs to Notes, so it
    // is only used for w1 and w2 while both still report their number.
    AXWindow handle(platform::cg::WindowNumber number) {
        return *AXWindow::make(desk->windowElement(number), notes);
    }

    std::shared_ptr<sim::Desktop> desk;
    platform::cg::WindowNumber w1 = 0, w2 = 0;
};

} // namespace

TEST(ActivateMode, RawValuesAreExact) {
    // The order of allActivateModes is part of the contract, and every mode must round-trip
    // through its string.
    EXPECT_EQ(allActivateModes, (std::array{ActivateMode::none, ActivateMode::ns, ActivateMode::axFront}));
    for (const auto mode : allActivateModes) {
        EXPECT_EQ(activateModeFromString(toString(mode)), mode);
    }
    EXPECT_EQ(toString(ActivateMode::axFront), "axFront");
    // Parsing is exact and case-sensitive: a lower-cased or differently cased name, or an empty
    // string, gives nullopt.
    EXPECT_EQ(activateModeFromString("NS"), std::nullopt);
    EXPECT_EQ(activateModeFromString("axfront"), std::nullopt);
    EXPECT_EQ(activateModeFromString(""), std::nullopt);
}

TEST(AXWindowCodes, ReachedAndNotAnswering) {
    // reached is true whenever the application answered, even with an error code such as
    // invalidElement or failure.
    EXPECT_TRUE(AXWindow::reached(pax::success));
    EXPECT_TRUE(AXWindow::reached(pax::invalidElement));
    EXPECT_TRUE(AXWindow::reached(pax::failure));
    // A disabled API or an uncompleted call means the application was never reached.
    EXPECT_FALSE(AXWindow::reached(pax::apiDisabled));
    EXPECT_FALSE(AXWindow::reached(pax::cannotComplete));
}

TEST_F(AXWindowTest, ListsWindowsInTheApplicationsOrder) {
    const auto list = AXWindow::list(notes);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    // The newer window w2 comes first, so the list keeps the application's own order rather than
    // creation order.
    EXPECT_EQ((*list)[0].id, w2);
    EXPECT_EQ((*list)[1].id, w1);
    EXPECT_EQ((*list)[0].pid, notes);
    EXPECT_EQ(AXWindow::find(notes, w1)->element, desk->windowElement(w1));
    EXPECT_EQ(AXWindow::find(notes, 9999), std::nullopt);
    // An application without windows gives an empty vector, not an error.
    EXPECT_EQ(AXWindow::all(mail), std::vector<AXWindow>{});
}

TEST_F(AXWindowTest, ElementWithoutWindowNumberIsNoWindow) {
    // A success answer that carries window number 0 is not treated as a window.
    desk->overrideWindowNumber(w1, std::pair<pax::Error, std::uint32_t>{pax::success, 0});
    EXPECT_EQ(AXWindow::make(desk->windowElement(w1), notes), std::nullopt);
    // A failure code makes the element no window, even when it carries the right number.
    desk->overrideWindowNumber(w2, std::pair<pax::Error, std::uint32_t>{pax::failure, w2});
    EXPECT_EQ(AXWindow::make(desk->windowElement(w2), notes), std::nullopt);
    // Both elements are dropped, yet the application answered, so list gives an empty vector
    // rather than nullopt.
    EXPECT_EQ(AXWindow::list(notes), std::vector<AXWindow>{});
}

TEST_F(AXWindowTest, ListTellsNotAnsweringFromOtherFailures) {
    // A failed AXWindows read and a value that is not an array both count as an answer with no
    // windows.
    desk->overrideAttribute(pax::application(notes), "AXWindows", pax::Result{pax::failure, {}});
    EXPECT_EQ(AXWindow::list(notes), std::vector<AXWindow>{});
    desk->overrideAttribute(pax::application(notes), "AXWindows", pax::Result{pax::success, "not an array"});
    EXPECT_EQ(AXWindow::list(notes), std::vector<AXWindow>{});
    // Clears the override so the hang, not the injected answer, decides the next call.
    desk->overrideAttribute(pax::application(notes), "AXWindows", std::nullopt);
    desk->hang(notes);
    EXPECT_EQ(AXWindow::list(notes), std::nullopt);
    // all flattens the not-answering case to an empty vector, while list keeps it as nullopt.
    EXPECT_EQ(AXWindow::all(notes), std::vector<AXWindow>{});
    EXPECT_FALSE(AXWindow::responds(notes));
    desk->recover(notes);
    EXPECT_TRUE(AXWindow::responds(notes));
}

TEST_F(AXWindowTest, HungCallCostsAtMostTheMessagingTimeout) {
    // limitMessaging bounds each accessibility call, so a hung application costs no more than the
    // timeout on the uptime clock.
    AXWindow::limitMessaging();
    desk->hang(notes);
    const auto before = platform::dispatch::uptimeNanos();
    EXPECT_EQ(AXWindow::list(notes), std::nullopt);
    const auto waited = platform::dispatch::uptimeNanos() - before;
    EXPECT_LE(waited, std::chrono::nanoseconds(1s).count());
}

TEST_F(AXWindowTest, FrameReadsDefensively) {
    const auto w = handle(w1);
    EXPECT_EQ(w.frame(), (corvane::Rect{100, 100, 800, 600}));
    // A failed position read and a size of the wrong type each read as zero, so the frame is a
    // zero rectangle rather than nullopt.
    desk->overrideAttribute(w.element, "AXPosition", pax::Result{pax::failure, {}});
    desk->overrideAttribute(w.element, "AXSize", pax::Result{pax::success, "wrong type"});
    EXPECT_EQ(w.frame(), (corvane::Rect{0, 0, 0, 0}));
    // A coordinate of 100001 is rejected while 100000 is still accepted, which pins the bound
    // exactly.
    desk->overrideAttribute(w.element, "AXPosition", pax::Result{pax::success, corvane::Point{100001, 0}});
    EXPECT_EQ(w.frame(), std::nullopt);
    desk->overrideAttribute(w.element, "AXPosition", pax::Result{pax::success, corvane::Point{100000, 0}});
    EXPECT_TRUE(w.frame());
}

TEST_F(AXWindowTest, IsAliveIsThreeWay) {
    const auto w = handle(w1);
    EXPECT_EQ(w.isAlive(), true);
    // A failed AXRole read still means the application answered, so the window counts as alive.
    desk->overrideAttribute(w.element, "AXRole", pax::Result{pax::failure, {}});
    EXPECT_EQ(w.isAlive(), true);
    desk->overrideAttribute(w.element, "AXRole", std::nullopt);
    desk->hang(notes);
    // A hung application gives nullopt, neither alive nor dead, and only a destroyed window gives
    // false.
    EXPECT_EQ(w.isAlive(), std::nullopt);
    desk->recover(notes);
    desk->destroyWindow(w1);
    EXPECT_EQ(w.isAlive(), false);
}

TEST_F(AXWindowTest, AttributeReads) {
    // The title reads back with U+2028 and U+202E each replaced by a space, while U+200B is kept.
    desk->setTitle(w1, "A\u2028B\u202EC\u200B");
    desk->runUntilIdle();
    const auto w = handle(w1);
    EXPECT_EQ(w.title(), "A B C\u200B");
    EXPECT_EQ(w.subrole(), "AXStandardWindow");
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w.isFullScreen());
    desk->minimize(w1);
    EXPECT_TRUE(w.isMinimized());
    w.unminimize();
    EXPECT_FALSE(desk->window(w1).minimized);
    // A title that is not a string and a failed subrole read both read as empty strings.
    desk->overrideAttribute(w.element, "AXTitle", pax::Result{pax::success, 42});
    desk->overrideAttribute(w.element, "AXSubrole", pax::Result{pax::failure, {}});
    EXPECT_EQ(w.title(), "");
    EXPECT_EQ(w.subrole(), "");
}

// The window counts as having a full-screen button if it has one, or if it has a zoom button that
// is enabled.
TEST_F(AXWindowTest, FullScreenButtonFromEitherButton) {
    struct Case {
        bool fullScreen, zoom, zoomEnabled, expected;
    };
    const Case cases[] = {
        {true, false, false, true},
        {false, true, true, true},
        {false, true, false, false},
        {false, false, false, false},
    };
    for (const auto& c : cases) {
        const auto n = desk->addWindow(
            mail, {.fullScreenButton = c.fullScreen, .zoomButton = c.zoom, .zoomEnabled = c.zoomEnabled});
        const auto w = AXWindow::make(desk->windowElement(n), mail);
        ASSERT_TRUE(w);
        // The flags are streamed so a failing case names itself.
        EXPECT_EQ(w->hasFullScreenButton(), c.expected) << c.fullScreen << c.zoom << c.zoomEnabled;
    }
}

TEST_F(AXWindowTest, CloseNeedsACloseButton) {
    const auto plain = desk->addWindow(mail, {.closeButton = false});
    // Without a close button, close reports false and the window stays.
    EXPECT_FALSE(AXWindow::make(desk->windowElement(plain), mail)->close());
    EXPECT_TRUE(desk->hasWindow(plain));
    EXPECT_TRUE(handle(w1).close());
    // The close only takes effect once the desktop has run its pending events.
    desk->runUntilIdle();
    EXPECT_FALSE(desk->hasWindow(w1));
}

TEST_F(AXWindowTest, RaiseByMode) {
    desk->activate(mail);
    desk->runUntilIdle();
    // Mode none raises the window to the front of the window order but leaves Mail frontmost.
    EXPECT_TRUE(handle(w1).raise(ActivateMode::none));
    desk->runUntilIdle();
    EXPECT_EQ(desk->windowOrder().front(), w1);
    EXPECT_EQ(platform::workspace::frontmostApplication()->pid, mail);

    // Modes ns and axFront also bring Notes to the front.
    EXPECT_TRUE(handle(w2).raise(ActivateMode::ns));
    desk->runUntilIdle();
    EXPECT_EQ(platform::workspace::frontmostApplication()->pid, notes);

    desk->activate(mail);
    desk->runUntilIdle();
    EXPECT_TRUE(handle(w1).raise(ActivateMode::axFront));
    desk->runUntilIdle();
    EXPECT_EQ(platform::workspace::frontmostApplication()->pid, notes);
}

TEST_F(AXWindowTest, RaiseOfHungApplicationFailsWithoutActivating) {
    desk->activate(mail);
    desk->runUntilIdle();
    desk->hang(notes);
    // The raise fails on a hung application, and Mail stays frontmost, so no activation happens
    // either.
    EXPECT_FALSE(handle(w1).raise(ActivateMode::ns));
    desk->runUntilIdle();
    EXPECT_EQ(platform::workspace::frontmostApplication()->pid, mail);
}

TEST_F(AXWindowTest, FocusedWindowAndFocusDescription) {
    desk->activate(notes);
    desk->runUntilIdle();
    // w2, the last window added, is the focused one.
    EXPECT_EQ(AXWindow::focusedID(notes), w2);
    EXPECT_EQ(focusDescription(), "focus pid 501 window " + std::to_string(w2));
    desk->activate(mail);
    desk->runUntilIdle();
    EXPECT_EQ(AXWindow::focusedID(mail), std::nullopt);
    // When the focused application has no focused window, the line shows window 0.
    EXPECT_EQ(focusDescription(), "focus pid 502 window 0");
    // When the system-wide focused-application read fails, the line carries no pid at all.
    desk->overrideAttribute(pax::systemWide(), "AXFocusedApplication", pax::Result{pax::failure, {}});
    EXPECT_EQ(focusDescription(), "focus 없음");
}
