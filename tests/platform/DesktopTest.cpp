/*
 * Checks the simulated desktop as the platform's window list, accessibility and workspace calls
 * report it. SetUp adds two applications to the fixture's desktop. Each test then creates windows
 * through the fixture and reads them back only through the platform's free functions. The
 * assertions fix front-to-back order, the keys of each list entry, the error codes of attribute
 * reads, how size writes are constrained, and screen geometry in the workspace's bottom-left form.
 */
#include "platform/ax/Accessibility.h"
#include "platform/cg/WindowList.h"
#include "platform/workspace/Screen.h"
#include "platform/workspace/Workspace.h"
#include "support/DesktopFixture.h"
#include "support/OnScreenNumbers.h"

#include <gtest/gtest.h>

using corvane::Point;
using corvane::Rect;
using corvane::Size;
using namespace platform;
using namespace std::chrono_literals;
using corvane::test::onScreenNumbers;
using corvane::test::windowNumbers;

namespace {

// Fixed pids let assertions compare owner pids directly. Both are registered in SetUp before any
// test adds a window for them.
constexpr Pid notesPid = 501;
constexpr Pid mailPid = 502;

class DesktopTest : public corvane::test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // The base SetUp must run first so the desktop exists, and addWindow needs these
        // applications registered under their pids.
        desk->addApp({.pid = notesPid, .bundleID = "com.example.notes", .name = "Notes"});
        desk->addApp({.pid = mailPid, .bundleID = "com.example.mail", .name = "Mail"});
    }
};

TEST_F(DesktopTest, WindowListEntriesAreFrontToBackWithEveryKey) {
    auto back = desk->addWindow(notesPid, {.frame = {10, 40, 500, 400}, .title = "Groceries"});
    // A window added later goes in front, so front is listed first and back second. The half alpha
    // shows that alpha is reported as given and not as a default.
    auto front = desk->addWindow(mailPid, {.frame = {20, 50, 600, 300}, .alpha = 0.5});

    // Leaving out desktop elements keeps the list to the two test windows, which makes the exact
    // size check possible. nullWindow means there is no reference window.
    auto list = cg::windowList(cg::listOnScreenOnly | cg::listExcludeDesktopElements, cg::nullWindow);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    const cf::Value& first = (*list)[0];
    EXPECT_EQ(first.find(cg::windowNumberKey)->asUInt32(), front);
    EXPECT_EQ(first.find(cg::windowOwnerPIDKey)->asInt32(), mailPid);
    EXPECT_EQ(first.find(cg::windowLayerKey)->asInt(), 0);
    EXPECT_EQ(first.find(cg::windowAlphaKey)->asDouble(), 0.5);
    // Bounds come back as a dictionary and are turned back into a Rect, so this checks the round
    // trip through that form.
    EXPECT_EQ(cf::rectFromDictionary(*first.find(cg::windowBoundsKey)), (Rect{20, 50, 600, 300}));
    EXPECT_EQ(first.find(cg::windowIsOnscreenKey)->asBool(), true);
    EXPECT_EQ(first.find(cg::windowOwnerNameKey)->asString(), "Mail");
    EXPECT_EQ((*list)[1].find(cg::windowNumberKey)->asUInt32(), back);
}

TEST_F(DesktopTest, OffScreenWindowsAreLeftOutOfTheListButDescribed) {
    auto visible = desk->addWindow(notesPid, {.title = "shown"});
    auto minimised = desk->addWindow(notesPid, {.title = "minimised"});
    // This window goes on the display's second Space, which is not current, so it is off screen
    // without being minimised or hidden.
    auto elsewhere = desk->addWindow(notesPid, {.space = desk->spaces(display)[1]});
    auto hidden = desk->addWindow(mailPid, {});
    desk->minimize(minimised);
    desk->hide(mailPid);

    // Only visible remains. Being minimised, being on another Space and belonging to a hidden
    // application each keep a window out of the on-screen list.
    EXPECT_EQ(onScreenNumbers(), (std::vector<std::uint32_t>{visible}));
    // listAll still returns all four windows, so off-screen windows keep their entries.
    EXPECT_EQ(cg::windowList(cg::listAll, 0)->size(), 4u);

    // No window has the number 99999. describeWindows skips it and still returns the other three.
    auto described = cg::describeWindows({minimised, elsewhere, hidden, 99999});
    ASSERT_TRUE(described);
    ASSERT_EQ(described->size(), 3u) << "nothing for an unknown number";
    for (const auto& entry : *described) {
        // Off-screen entries have no on-screen key at all, rather than a false value, hence the
        // null check.
        EXPECT_EQ(entry.find(cg::windowIsOnscreenKey), nullptr);
        EXPECT_TRUE(cf::rectFromDictionary(*entry.find(cg::windowBoundsKey)));
    }
}

TEST_F(DesktopTest, ListRelativeToAWindow) {
    // The windows are created as a, b, c, so c ends up frontmost and a backmost.
    auto a = desk->addWindow(notesPid, {});
    auto b = desk->addWindow(notesPid, {});
    auto c = desk->addWindow(notesPid, {});
    // Only c is above b on screen. Below b, with b itself included, gives b then a, front to back.
    EXPECT_EQ(windowNumbers(cg::windowList(cg::listOnScreenAboveWindow, b)), (std::vector<std::uint32_t>{c}));
    EXPECT_EQ(windowNumbers(cg::windowList(cg::listOnScreenBelowWindow | cg::listIncludingWindow, b)),
              (std::vector<std::uint32_t>{b, a}));
    // listIncludingWindow on its own returns just the reference window.
    EXPECT_EQ(windowNumbers(cg::windowList(cg::listIncludingWindow, a)), (std::vector<std::uint32_t>{a}));
}

TEST_F(DesktopTest, AccessibilityReadsOfApplicationAndWindow) {
    auto w1 = desk->addWindow(
        notesPid, {.frame = {100, 120, 800, 600}, .title = "Groceries", .document = "/tmp/g.txt"});
    // This window has no close button, so reading AXCloseButton on it gives noValue, while an
    // unknown attribute name gives attributeUnsupported.
    auto w2 = desk->addWindow(notesPid, {.title = "Ideas", .subrole = "AXDialog", .closeButton = false});

    const auto app = ax::application(notesPid);
    auto windows = ax::copyAttribute(app, "AXWindows");
    ASSERT_TRUE(windows.ok());
    ASSERT_EQ(windows.value.asArray()->size(), 2u);
    // w2 was added last, so it is first in AXWindows and is also the application's focused window.
    const auto front = *(*windows.value.asArray())[0].asElement();
    EXPECT_EQ(ax::windowNumber(front), (std::pair<ax::Error, std::uint32_t>{ax::success, w2}));
    EXPECT_EQ(ax::pid(front).second, notesPid);
    EXPECT_EQ(*ax::copyAttribute(app, "AXFocusedWindow").value.asElement(), front);

    const auto first = desk->windowElement(w1);
    EXPECT_EQ(ax::copyAttribute(first, "AXTitle").value.asString(), "Groceries");
    EXPECT_EQ(ax::copyAttribute(first, "AXPosition").value.asPoint(), (Point{100, 120}));
    EXPECT_EQ(ax::copyAttribute(first, "AXSize").value.asSize(), (Size{800, 600}));
    // w1 set no subrole, so it reads the AXStandardWindow default.
    EXPECT_EQ(ax::copyAttribute(first, "AXSubrole").value.asString(), "AXStandardWindow");
    EXPECT_EQ(ax::copyAttribute(first, "AXDocument").value.asString(), "/tmp/g.txt");
    EXPECT_EQ(ax::copyAttribute(first, "AXMinimized").value.asBool(), false);
    // w1 is behind w2, so it is not the main window.
    EXPECT_EQ(ax::copyAttribute(first, "AXMain").value.asBool(), false);
    EXPECT_EQ(ax::copyAttribute(desk->windowElement(w2), "AXCloseButton").error, ax::noValue);
    EXPECT_EQ(ax::copyAttribute(first, "AXNoSuchThing").error, ax::attributeUnsupported);

    auto close = ax::copyAttribute(first, "AXCloseButton").value.asElement();
    ASSERT_TRUE(close);
    EXPECT_EQ(ax::copyAttribute(*close, "AXRole").value.asString(), "AXButton");
    // windowNumber gives a number only for windows; for the button it reports 0.
    EXPECT_EQ(ax::windowNumber(*close).second, 0u) << "a button is not a window";
    // Pressing the close button removes the window from the desktop. After that, the stale element
    // reports invalidElement for any attribute.
    EXPECT_EQ(ax::performAction(*close, "AXPress"), ax::success);
    EXPECT_FALSE(desk->hasWindow(w1));
    EXPECT_EQ(ax::copyAttribute(first, "AXRole").error, ax::invalidElement) << "the window is gone";
}

TEST_F(DesktopTest, SizeWritesRespectMinimumAndSteps) {
    // A later 100x100 size request is raised to this 300x200 minimum.
    auto w = desk->addWindow(notesPid, {.frame = {0, 30, 800, 600}, .minSize = Size{300, 200}});
    auto term = desk->addWindow(notesPid, {.frame = {0, 30, 800, 600}, .sizeStep = Size{7, 14}});
    auto fixed = desk->addWindow(notesPid, {.resizable = false});

    EXPECT_EQ(ax::setAttribute(desk->windowElement(w), "AXSize", Size{100, 100}), ax::success);
    EXPECT_EQ(desk->window(w).frame.size, (Size{300, 200}));
    EXPECT_EQ(ax::setAttribute(desk->windowElement(term), "AXSize", Size{500, 500}), ax::success);
    // Sizes snap down to whole multiples of the step, not to steps away from the 800x600 start:
    // 500 becomes 497 (71 times 7) and 500 becomes 490 (35 times 14).
    EXPECT_EQ(desk->window(term).frame.size, (Size{497, 490}));
    // A window that cannot be resized refuses the write with failure and is not silently left
    // unchanged.
    EXPECT_EQ(ax::setAttribute(desk->windowElement(fixed), "AXSize", Size{500, 500}), ax::failure);
    // A Point where a Size is expected is rejected as illegalArgument.
    EXPECT_EQ(ax::setAttribute(desk->windowElement(w), "AXSize", Point{1, 1}), ax::illegalArgument);
}

TEST_F(DesktopTest, ApplicationsAndScreensInTheWorkspaceForm) {
    auto apps = workspace::runningApplications("com.example.mail");
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].pid, mailPid);
    // The test process itself is registered as an accessory application.
    EXPECT_EQ(workspace::currentApplication().activationPolicy, workspace::ActivationPolicy::accessory);
    // activate makes Notes frontmost at once, without running the queue.
    EXPECT_TRUE(workspace::activate(notesPid));
    EXPECT_EQ(workspace::frontmostApplication()->pid, notesPid);

    // The display is placed with y = -100 in the fixture's top-left coordinates.
    desk->addDisplay(
        {.frame = {1440, -100, 1920, 1080}, .visibleFrame = Rect{1440, -100, 1920, 1080}, .scale = 1});
    auto screens = workspace::screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, (Rect{0, 0, 1440, 900}));
    // 875 of the 900 points are visible. The missing 25 are at the top, so in bottom-left
    // coordinates the visible origin stays at y = 0.
    EXPECT_EQ(screens[0].visibleFrame, (Rect{0, 0, 1440, 875})) << "the menu bar is at the top";
    // Converted against the 900-high main screen: 900 - (-100 + 1080) = -80.
    EXPECT_EQ(screens[1].frame, (Rect{1440, -80, 1920, 1080})) << "bottom-left origin from the main screen";
    EXPECT_EQ(screens[1].backingScaleFactor, 1.0);
}

} // namespace
