/*
 * Runs the app's whole input path on a virtual-time simulated desktop. A drag of window A over B,
 * clicks on strip cells, option-arrow shortcuts, the strip's menu and its plus-button picker are
 * all fed in as mouse and key events. The test then checks the engine's groups, the window order,
 * the drop preview and the saved presets. SetUp creates the apps and windows before the engine, so
 * both windows already exist when it starts, and then builds the store, preview and hub. TearDown
 * stops the hub first and drains queued desktop work before it drops the desktop.
 */
#include "Corvane/engine/Engine.h"
#include "Corvane/engine/StripTabBar.h"
#include "Corvane/hub/BarSurface.h"
#include "Corvane/hub/Interaction.h"
#include "CorvaneUI/strip/WindowPicker.h"
#include "ax/AXWindow.h"
#include "core/log/EventLog.h"
#include "core/store/PresetStore.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/sim/Desktop.h"
#include "platform/system/SystemLog.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <algorithm>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;
namespace cg = platform::cg;

namespace {

constexpr platform::Pid notes = 501;
constexpr platform::Pid mail = 502;

// The whole application's input side on a simulated desktop: the engine with real strips, the hub with its
// taps on their threads and the drop preview. Notes' window A on the left, Mail's window B on the right.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Lines the platform writes to the system log are collected in systemLog; TearDown clears
        // the sink at the very end.
        platform::system::setLogSink([this](std::string_view line) { systemLog.emplace_back(line); });
        desk = platform::sim::Desktop::virtualTime();
        desk->addDisplay({.frame = {0, 0, 1440, 900}});
        platform::appkit::ensureApplication();
        ax::AXWindow::limitMessaging();
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        desk->addApp({.pid = mail, .bundleID = "com.example.mail", .name = "Mail"});
        // A spans x 100 to 600 and B spans 700 to 1300, so they do not overlap. The drag's press
        // at 200,110 lands on A's top edge and its drop at 800,300 lands inside B.
        b = desk->addWindow(mail, {.frame = {700, 150, 600, 500}, .title = "Inbox"});
        a = desk->addWindow(notes, {.frame = {100, 100, 500, 400}, .title = "Groceries"});
        desk->runUntilIdle();
        // The engine gets the strip factory, so each group's bar is a real StripTabBar.
        engine = Engine::make(stripTabBarFactory());
        store = std::make_unique<core::SettingsStore>(home.path() / "settings.json",
                                                      std::chrono::system_clock::now());
        preview = ui::DropPreview::make();
        hub = Interaction::make(engine, *store, barSurface(preview));
        hub->start();
        desk->runUntilIdle();
    }
    void TearDown() override {
        // The hub is stopped and released before the engine and preview it was made with.
        hub->stop();
        hub.reset();
        engine.reset();
        preview.reset();
        // Queued desktop work runs while the desktop still exists, before the platform hook is
        // cleared and the desktop dropped.
        desk->runUntilIdle();
        ax::AXWindow::unquiet();
        core::EventLog::closeFile();
        platform::install({});
        desk.reset();
        platform::system::setLogSink({});
    }

    // The user drags A by its title bar over B, holds, and lets go.
    void dragAOntoB() {
        // The press is 10 points below A's top, the drag ends inside B, and the 450ms hold lets
        // the drop preview appear before the release.
        desk->mouseDown({200, 110});
        desk->advance(30ms);
        desk->mouseDrag({800, 300});
        desk->advance(450ms);
    }
    // Casts the first group's bar to the concrete strip. at() throws when there is no group, and
    // the reference cast throws when the bar is another type.
    StripTabBar& bar() { return dynamic_cast<StripTabBar&>(*engine->bar(engine->groups.at(0).id)); }
    // The centre of a tab's cell on the desktop.
    Point cellCentre(int index) {
        // The cell's centre is mapped from strip to window coordinates and then offset by the
        // panel's server origin. For example, a panel at 700,120 and a centre at 40,15 give
        // 740,135.
        auto& strip = bar().strip();
        const auto cell = strip.cells().at(index)->geometry();
        const auto panel = bar().panel().serverFrame();
        const auto inStrip = strip.mapTo(strip.window(), cell.center());
        return {panel.x() + inStrip.x(), panel.y() + inStrip.y()};
    }
    // Gives the index in the desktop's window order, where a lower index is further front. A
    // window not in the list gets the list's size.
    std::size_t orderOf(std::uint32_t window) const {
        const auto order = desk->windowOrder();
        return static_cast<std::size_t>(std::find(order.begin(), order.end(), window) - order.begin());
    }

    test::TempHome home;
    std::shared_ptr<platform::sim::Desktop> desk;
    std::shared_ptr<Engine> engine;
    std::unique_ptr<core::SettingsStore> store;
    std::shared_ptr<ui::DropPreview> preview;
    std::shared_ptr<Interaction> hub;
    std::uint32_t a = 0, b = 0;
    std::vector<std::string> systemLog;
};

} // namespace

// Dropping A on B makes B tab 0 and A tab 1, and A is the shown tab.
TEST_F(EndToEnd, AWindowDraggedOntoAnotherShowsThePreviewAndFormsAGroupWithAStrip) {
    dragAOntoB();
    ASSERT_TRUE(preview->panel()) << "the drop preview shows";
    EXPECT_EQ(preview->panel()->serverFrame(), Rect(700, 150, 600, 500)) << "at B's frame";
    // The preview floats above ordinary windows on the floating level.
    EXPECT_EQ(desk->window(preview->panel()->windowNumber()).layer, cg::floatingWindowLevel);
    ASSERT_EQ(desk->announcements().size(), 1u);
    EXPECT_EQ(desk->announcements()[0].text, "Release to group with this window");

    desk->mouseUp({800, 300});
    desk->advance(1s);
    ASSERT_EQ(engine->groups.size(), 1u);
    const auto& group = engine->groups[0];
    EXPECT_EQ(group.tabs[0].windowID, b);
    EXPECT_EQ(group.tabs[1].windowID, a);
    EXPECT_EQ(group.active, 1) << "the dragged window is shown";
    EXPECT_EQ(desk->window(a).frame, desk->window(b).frame) << "both take the group frame";
    EXPECT_EQ(orderOf(bar().panelNumber()), orderOf(a) + 1)
        << "the strip stands right behind the shown window";
    EXPECT_EQ(bar().strip().cells().size(), 2u);
    EXPECT_FALSE(preview->shown());
    // The strip is rendered, and the pixels at the two cells' centres are compared.
    const auto image = bar().strip().grab().toImage();
    EXPECT_NE(image.pixelColor(bar().strip().cells()[0]->geometry().center()),
              image.pixelColor(bar().strip().cells()[1]->geometry().center()))
        << "the shown tab is drawn apart from the other";
}

TEST_F(EndToEnd, ClicksAndShortcutsSwitchTabs) {
    dragAOntoB();
    desk->mouseUp({800, 300});
    desk->advance(1s);

    // A click on cell 0 shows B, which puts B ahead of A in the window order.
    const auto first = cellCentre(0);
    desk->mouseDown(first);
    desk->mouseUp(first);
    desk->advance(500ms);
    EXPECT_EQ(engine->groups[0].active, 0);
    EXPECT_LT(orderOf(b), orderOf(a)) << "B in front";

    // Mail, the group's front app, is activated before option and the right arrow move the group
    // to tab 1. hub->switches counts that as one switch.
    desk->activate(mail);
    desk->advance(500ms);
    desk->setFlags(cg::flagOption);
    desk->keyDown(core::KeyCode::right);
    desk->keyUp(core::KeyCode::right);
    desk->advance(500ms);
    EXPECT_EQ(engine->groups[0].active, 1) << "option and the right arrow";
    EXPECT_EQ(hub->switches, 1);
    EXPECT_LT(orderOf(a), orderOf(b));
}

TEST_F(EndToEnd, ATabDraggedOutOfTheStripLeavesTheGroup) {
    dragAOntoB();
    desk->mouseUp({800, 300});
    desk->advance(1s);
    // The cell is pulled 200 points down in steps and released there; one tab leaving a two-tab
    // group ends the group.
    const auto start = cellCentre(0);
    desk->mouseDown(start);
    desk->mouseDrag({start.x + 10, start.y + 20});
    desk->mouseDrag({start.x + 40, start.y + 120});
    desk->mouseDrag({start.x + 60, start.y + 200});
    desk->mouseUp({start.x + 60, start.y + 200});
    desk->advance(1s);
    EXPECT_TRUE(engine->groups.empty()) << "a group of two tabs ends when one leaves";
}

TEST_F(EndToEnd, AnApplicationThatStopsAnsweringCostsOneTimeoutAndLosesNothing) {
    dragAOntoB();
    desk->mouseUp({800, 300});
    desk->advance(1s);
    ASSERT_EQ(engine->groups.size(), 1u);

    desk->hang(mail);
    const auto click = cellCentre(0);
    const auto before = desk->nowNanos();
    desk->mouseDown(click);
    desk->mouseUp(click);
    desk->runUntilIdle();
    // The click on B's cell waits at most one messaging timeout plus 100ms before mail is marked
    // stalled.
    EXPECT_LE(desk->nowNanos() - before, 1'100'000'000u) << "at most one messaging timeout";
    EXPECT_TRUE(engine->isStalled(mail));

    // The repeat click and the shortcut both finish in under 100ms, because the stalled mail is
    // not messaged again. The group still has both tabs.
    const auto again = desk->nowNanos();
    desk->mouseDown(click);
    desk->mouseUp(click);
    desk->setFlags(cg::flagOption);
    desk->keyDown(core::KeyCode::right);
    desk->keyUp(core::KeyCode::right);
    desk->runUntilIdle();
    EXPECT_LT(desk->nowNanos() - again, 100'000'000u) << "a stalled application is not asked again";
    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(engine->groups[0].count(), 2) << "nothing lost";
}

TEST_F(EndToEnd, SaveGroupInTheStripsMenuStoresTheGroupUnderTheNameTyped) {
    dragAOntoB();
    desk->mouseUp({800, 300});
    desk->advance(1s);
    ASSERT_EQ(engine->groups.size(), 1u);
    // Answers the name prompt as a user would: it types " Work " with spaces around it and presses
    // the first button. The stored name shows the spaces are trimmed.
    platform::appkit::setModalResponder([](platform::appkit::Alert& prompt) {
        auto* field = dynamic_cast<QLineEdit*>(prompt.window().firstResponder());
        ASSERT_TRUE(field);
        field->setText(" Work ");
        prompt.press(0);
    });

    auto& strip = bar().strip();
    const auto centre = strip.cells().at(0)->geometry().center();
    // The save item is found in the cell's menu by its localized title, so the test does not
    // depend on item order.
    const auto menu = strip.menuFor({double(centre.x()), double(centre.y())});
    ASSERT_TRUE(menu);
    const auto item = std::find_if(menu->items.begin(), menu->items.end(), [](const auto& i) {
        return i.title == core::L10n::t("tabBar.savePreset");
    });
    ASSERT_NE(item, menu->items.end());
    menu->popUp({100, 100});
    EXPECT_TRUE(menu->choose(static_cast<std::size_t>(item - menu->items.begin())));
    desk->runUntilIdle();
    platform::appkit::setModalResponder(nullptr);

    // Presets are read back from their file with the tabs in group order: B's Inbox first, then
    // A's Groceries.
    const auto saved = core::PresetStore::load(core::PresetStore::file(), std::chrono::system_clock::now());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name, "Work");
    ASSERT_EQ(saved[0].group.tabs.size(), 2u);
    EXPECT_EQ(saved[0].group.tabs[0].title, "Inbox");
    EXPECT_EQ(saved[0].group.tabs[1].title, "Groceries");
}

TEST_F(EndToEnd, ThePlusButtonOffersTheUngroupedWindowsAndAddsThePickedOne) {
    dragAOntoB();
    desk->mouseUp({800, 300});
    desk->advance(1s);
    const auto c = desk->addWindow(notes, {.frame = {200, 200, 600, 400}, .title = "Recipes"});
    desk->runUntilIdle();

    // Only windows outside every group are offered, so c is the sole candidate, with its app name,
    // title and an icon.
    const auto picker = bar().strip().windowPicker();
    ASSERT_EQ(picker->candidates().size(), 1u) << "the grouped windows are not offered";
    EXPECT_EQ(picker->candidates()[0].id, c);
    EXPECT_EQ(picker->candidates()[0].appName, "Notes");
    EXPECT_EQ(picker->candidates()[0].title, "Recipes");
    EXPECT_TRUE(picker->candidates()[0].icon);

    // loadView builds the checkboxes; checking the only one and calling add puts c into the group
    // as its third tab.
    picker->loadView();
    ASSERT_EQ(picker->checkboxes().size(), 1u);
    picker->checkboxes()[0]->setChecked(true);
    picker->add();
    desk->advance(1s);
    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(engine->groups[0].count(), 3) << "the picked window joined the group";
    EXPECT_EQ(bar().strip().cells().size(), 3u);
}

// Windows opened after the engine and hub started can still be grouped by a drag. The press at
// 145,572 is 12 points below c's top, and the drop at 925,700 lands inside d. The target d becomes
// tab 0 and the dragged c becomes tab 1.
TEST_F(EndToEnd, WindowsThatOpenAfterTheStartGroupByADragToo) {
    const auto c = desk->addWindow(notes, {.frame = {20, 560, 400, 300}, .title = "Upper"});
    const auto d = desk->addWindow(notes, {.frame = {800, 560, 400, 300}, .title = "Lower"});
    desk->advance(1s);
    desk->mouseDown({145, 572});
    desk->advance(30ms);
    desk->mouseDrag({925, 700});
    desk->advance(450ms);
    ASSERT_TRUE(preview->panel()) << "the drop preview shows";
    desk->mouseUp({925, 700});
    desk->advance(1s);
    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(engine->groups[0].tabs[0].windowID, d);
    EXPECT_EQ(engine->groups[0].tabs[1].windowID, c);
}
