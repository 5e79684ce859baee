/*
 * Sets up and tears down the shared engine fixture, and gives tests small helpers for reading its
 * state. SetUp builds a virtual-time desktop with one display, two applications and three windows.
 * It then makes the engine, with a bar factory and callbacks that count saves and changes and keep
 * ended groups. TearDown takes these down in reverse, engine first, so work the engine queues
 * while ending still runs on a live desktop.
 */
#include "app/engine/EngineFixture.h"

#include "ax/AXWindow.h"
#include "core/log/EventLog.h"
#include "platform/Backend.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/system/SystemLog.h"

#include <algorithm>

namespace corvane::test {

void EngineTest::SetUp() {
    // System log lines are collected per test in systemLog.
    platform::system::setLogSink([this](std::string_view line) { systemLog.emplace_back(line); });
    desk = platform::sim::Desktop::virtualTime();
    screen = desk->addDisplay({.frame = {0, 0, 1440, 900}, .spaces = 2});
    // As the application does at start: no accessibility call waits longer than the messaging timeout.
    ax::AXWindow::limitMessaging();
    desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
    desk->addApp({.pid = mail, .bundleID = "com.example.mail", .name = "Mail"});
    n1 = desk->addWindow(notes, {.frame = {100, 100, 800, 600}, .title = "Groceries"});
    n2 = desk->addWindow(notes, {.frame = {150, 150, 700, 500}, .title = "Recipes"});
    m1 = desk->addWindow(mail, {.frame = {300, 200, 700, 500}, .title = "Inbox"});
    // The windows must exist and be settled before the engine is made, so it finds them when it
    // starts.
    desk->runUntilIdle();
    engine = app::Engine::make({[this] {
                                    auto bar = std::make_shared<RecordingBar>();
                                    // Only weak references are kept, so tests can check when the
                                    // engine lets a bar go.
                                    bars.push_back(bar);
                                    return bar;
                                },
                                nullptr});
    engine->onSave = [this] { ++saves; };
    engine->onChange = [this] { ++changes; };
    engine->onWindowGone = [this](const core::TabGroup& g) { gone.push_back(g); };
}

void EngineTest::TearDown() {
    // Releasing the engine may queue work, such as freeing bars, so the queue runs while the
    // desktop still exists.
    engine.reset();
    desk->runUntilIdle();
    ax::AXWindow::unquiet();
    core::EventLog::closeFile();
    platform::install({});
    desk.reset();
    platform::system::setLogSink({});
}

core::Uuid EngineTest::group(const std::vector<std::uint32_t>& windows, int active) {
    // No sizes, split or extra options are given, and the queue runs so the new group's scheduled
    // work is done before the test looks.
    const auto id = engine->createGroup(windows, active, std::nullopt, std::nullopt, {});
    desk->runUntilIdle();
    return id;
}

std::shared_ptr<RecordingBar> EngineTest::barOf(const core::Uuid& id) const {
    // Returns null when the engine has no bar for the id.
    return std::dynamic_pointer_cast<RecordingBar>(engine->bar(id));
}

std::optional<core::SavedState> EngineTest::stateFile() const {
    return core::SavedState::load(core::SavedState::file());
}

// A line counts once, however often the fragment occurs in it.
int EngineTest::logged(std::string_view fragment) const {
    return static_cast<int>(
        std::count_if(engine->events.begin(), engine->events.end(),
                      [&](const std::string& line) { return line.find(fragment) != std::string::npos; }));
}

std::uint32_t EngineTest::frontmostOf(const std::vector<std::uint32_t>& windows) const {
    for (const auto w : desk->windowOrder()) {
        if (std::find(windows.begin(), windows.end(), w) != windows.end()) {
            return w;
        }
    }
    // Returns 0 when none of the windows is in the window order.
    return 0;
}

} // namespace corvane::test
