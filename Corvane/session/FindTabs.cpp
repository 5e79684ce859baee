/*
 * Lists the tabs of every engine group in a finder window, switches to the one picked, and keeps
 * the global shortcut that opens it. The hot-key handler, the queued show and the pick closure
 * each hold this object weakly, so none of them acts once it is gone. show builds the finder's
 * entries alongside a list of window numbers in the same order, and the pick closure carries that
 * list so that a pick finds the window wherever it is at pick time. Every entry point runs on the
 * main thread.
 */
#include "Corvane/session/FindTabs.h"

#include "Corvane/engine/Engine.h"
#include "core/text/L10n.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/SystemLog.h"

#include <string>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace psystem = platform::system;

FindTabs::~FindTabs() {
    // The handler stays installed; it holds this object weakly and does nothing once it is gone.
    if (hotkey) {
        psystem::unregisterHotKey(*hotkey);
    }
}

// Off unregisters and forgets the reference. On returns at once while registered, so repeated
// calls register only once. A failed registration leaves `hotkey` empty, and the next call with on
// tries again.
void FindTabs::setHotKey(bool on) {
    dispatch::assertMain();
    if (!on) {
        if (hotkey) {
            psystem::unregisterHotKey(*hotkey);
            hotkey.reset();
        }
        return;
    }
    if (hotkey) {
        return;
    }
    // Unregistering leaves the handler installed, so it is installed only on the first successful
    // path and never again, even across off and on.
    if (!handlerInstalled) {
        psystem::installHotKeyHandler([weak = weak_from_this()](const psystem::HotKeyID&) {
            if (auto self = weak.lock()) {
                self->hotKeyPressed();
            }
        });
        handlerInstalled = true;
    }
    const auto registration = psystem::registerHotKey(hotKeyCode, hotKeyModifiers, hotKeyID);
    // Both an OK status and a reference are required; otherwise nothing is kept and the failure is
    // only logged.
    if (registration.status == psystem::hotKeyOK && registration.reference) {
        hotkey = registration.reference;
        return;
    }
    psystem::log("Corvane: 탭 찾기 단축키를 못 걺 (" + std::to_string(registration.status) +
                 ", 다른 앱이 씀?)");
}

void FindTabs::hotKeyPressed() {
    // The handler returns before the finder is built.
    dispatch::async(dispatch::mainQueue(), [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->show();
        }
    });
}

void FindTabs::show() {
    dispatch::assertMain();
    const auto e = engine.lock();
    if (!e || e->groups.empty()) {
        return;
    }
    // Entries and windows grow in step: finder entry i belongs to windows[i], so the pick index
    // can be looked up in either list.
    std::vector<ui::TabFinderEntry> entries;
    std::vector<std::uint32_t> windows;
    int number = 0;
    for (const auto& group : e->groups) {
        // Groups are numbered from 1 for their caption, so the third group's tabs read "… · group
        // 3" in whatever form the localized text gives.
        ++number;
        const std::string groupText = core::L10n::t("tabFinder.group", number);
        for (const auto& tab : group.tabs) {
            const std::string appName = e->apps->name(tab.pid);
            ui::TabFinderEntry entry;
            entry.icon = e->apps->icon(tab.pid);
            entry.title = tab.shownTitle();
            entry.detail = appName + " · " + groupText;
            entry.search = {entry.title, tab.title, appName};
            entries.push_back(std::move(entry));
            windows.push_back(tab.windowID);
        }
    }
    // The old finder is closed before it is replaced, so only one is ever shown.
    if (finder) {
        finder->close();
    }
    finder = std::make_unique<ui::TabFinder>(std::move(entries));
    finder->onPick = [weak = std::weak_ptr<Engine>(e), windows = std::move(windows),
                      self = weak_from_this()](int index) {
        // Switching acts on other applications' windows: not while the shell is inactive.
        if (const auto finder = self.lock(); finder && finder->active && !finder->active()) {
            return;
        }
        pick(weak, windows, index);
    };
    finder->show();
}

void FindTabs::pick(const std::weak_ptr<Engine>& engine, const std::vector<std::uint32_t>& windows,
                    int index) {
    dispatch::assertMain();
    const auto e = engine.lock();
    // A negative index or one past the end does nothing.
    if (!e || index < 0 || std::size_t(index) >= windows.size()) {
        return;
    }
    // `found` gives the group's position and the tab's position in it, as they are now, which may
    // differ from when the finder was built.
    if (const auto found = e->locateWindow(windows[std::size_t(index)])) {
        // Copied: the switch may change the list of groups.
        const core::Uuid id = e->groups[std::size_t(found->first)].id;
        e->switchTab(id, found->second, std::nullopt);
    }
}

} // namespace corvane::app
