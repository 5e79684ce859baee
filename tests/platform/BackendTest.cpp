/*
 * Checks that the platform backend is made of separately replaceable families. Swapping only the
 * accessibility family for a double changes attribute reads, while window lists, the OS version
 * and scheduling still come from the simulated desktop. Installing the installed set again changes
 * nothing.
 */
#include "platform/Backend.h"
#include "platform/ax/Accessibility.h"
#include "platform/cg/WindowList.h"
#include "platform/workspace/Preferences.h"
#include "support/DesktopFixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Answers every attribute read with one title; fails everything else.
class TitleOnly : public AccessibilityBackend {
public:
    ax::ElementRef axApplication(Pid) override { return {}; }
    ax::ElementRef axSystemWide() override { return {}; }
    // Every attribute read succeeds with the same string, whatever the element or attribute, so
    // any read routed here is recognisable.
    ax::Result axCopyAttribute(const ax::ElementRef&, std::string_view) override {
        return {ax::success, cf::Value("Stand-in")};
    }
    ax::Error axSetAttribute(const ax::ElementRef&, std::string_view, const cf::Value&) override {
        return ax::cannotComplete;
    }
    ax::Error axPerformAction(const ax::ElementRef&, std::string_view) override { return ax::cannotComplete; }
    std::pair<ax::Error, std::uint32_t> axWindowNumber(const ax::ElementRef&) override {
        return {ax::cannotComplete, 0};
    }
    std::pair<ax::Error, Pid> axPid(const ax::ElementRef&) override { return {ax::cannotComplete, 0}; }
    ax::Error axSetMessagingTimeout(const ax::ElementRef&, float) override { return ax::cannotComplete; }
    bool axIsProcessTrusted(bool) override { return false; }
    ax::ObserverResult axCreateObserver(Pid, ax::ObserverCallback) override { return {}; }
};

class BackendTest : public corvane::test::DesktopFixture {};

TEST_F(BackendTest, ADoubleReplacesOneFamilyAndTheDesktopKeepsTheOthers) {
    desk->addApp({.pid = 501, .name = "Notes"});
    const auto window = desk->addWindow(501, {.title = "Groceries"});
    desk->setOSVersion({15, 1, 0});

    // Take the installed set, replace one family and install the result.
    auto families = installed();
    families.accessibility = std::make_shared<TitleOnly>();
    install(families);

    // The window's real title is bypassed: the read reaches the double.
    EXPECT_EQ(ax::copyAttribute(desk->windowElement(window), "AXTitle").value, cf::Value("Stand-in"));
    const auto list = cg::windowList(cg::listOnScreenOnly, cg::nullWindow);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1U);
    EXPECT_EQ(workspace::osVersion(), (workspace::OSVersion{15, 1, 0}));
    // The scheduling family is still the fixture's virtual scheduler.
    EXPECT_EQ(installed().scheduling, desk->virtualScheduler());
}

TEST_F(BackendTest, ReinstallingWhatIsInstalledChangesNothing) {
    desk->addApp({.pid = 501, .name = "Notes"});
    const auto window = desk->addWindow(501, {.title = "Groceries"});
    // Reinstalling the current set keeps the real title reachable and the virtual scheduler in
    // place.
    install(installed());
    EXPECT_EQ(ax::copyAttribute(desk->windowElement(window), "AXTitle").value, cf::Value("Groceries"));
    EXPECT_EQ(installed().scheduling, desk->virtualScheduler());
}

} // namespace
