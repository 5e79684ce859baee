#pragma once

#include "CorvaneUI/finder/TabFinder.h"
#include "platform/system/HotKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::app {

class Engine;

// Finds any tab of any group by typing: lists every tab in the finder window, switches to the one picked,
// and owns the global shortcut control+option+F that opens it while the setting is on. One object, made by
// its owner and handed to whoever opens the finder. Main thread only.
class FindTabs : public std::enable_shared_from_this<FindTabs> {
public:
    static constexpr std::uint32_t hotKeyCode = 3; // F
    static constexpr std::uint32_t hotKeyModifiers =
        platform::system::hotKeyControl | platform::system::hotKeyOption;
    static constexpr platform::system::HotKeyID hotKeyID{platform::system::fourCharCode("ZARN"), 1};

    static std::shared_ptr<FindTabs> make() { return std::make_shared<FindTabs>(); }
    ~FindTabs();

    // On registers the shortcut (the hot-key handler once for this object), off unregisters it. A failed
    // registration is logged and tried again on the next call with on.
    void setHotKey(bool on);
    // The shortcut was pressed: shows the finder on a later turn of the main queue.
    void hotKeyPressed();
    // A new finder listing every tab of every group, in place of the one shown before; nothing while there
    // is no group.
    void show();
    // Switches to the tab of the window at `index` of `windows` wherever it is now; nothing when it has
    // left every group.
    static void pick(const std::weak_ptr<Engine>& engine, const std::vector<std::uint32_t>& windows,
                     int index);

    std::weak_ptr<Engine> engine;
    // Whether the shell is active; a pick does nothing while it answers false. Not set: always active.
    std::function<bool()> active;
    std::unique_ptr<ui::TabFinder> finder;
    std::optional<std::uint64_t> hotkey;
    bool handlerInstalled = false;
};

} // namespace corvane::app
