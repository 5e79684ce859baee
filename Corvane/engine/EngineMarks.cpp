/*
 * Changes the per-tab marks of a group (name, colour and pin) on the main queue, then saves and
 * refreshes the group's bar. remark edits a copy of a tab's mark, or a default mark when it has
 * none, and stores the result of TabMark::tidy. Pins always go through core::pinning for the whole
 * group. applyMarks puts saved marks onto tabs by position, strips their pin flags, and then pins
 * by window id.
 */
#include "Corvane/engine/Engine.h"

#include "core/model/Pinning.h"
#include "core/model/TabMark.h"
#include "platform/dispatch/Dispatch.h"

#include <algorithm>

namespace corvane::app {

namespace {

// The tab's mark rebuilt through the one normaliser after `change` edited a copy of it.
void remark(core::Tab& tab, const std::function<void(core::TabMark&)>& change) {
    core::TabMark mark = tab.mark.value_or(core::TabMark{});
    change(mark);
    tab.mark = core::TabMark::tidy(mark);
}

} // namespace

void Engine::renameTab(const core::Uuid& id, int index, const std::optional<std::string>& name) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    // An unknown group or an out-of-range index changes nothing and saves nothing.
    if (!gi || !groups[*gi].isValidIndex(index)) {
        return;
    }
    remark(groups[*gi].tabs[index], [&name](core::TabMark& mark) { mark.name = name; });
    save();
    syncBar(id);
}

void Engine::setTabColor(const core::Uuid& id, int index, std::optional<core::TabColor> color) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi || !groups[*gi].isValidIndex(index)) {
        return;
    }
    remark(groups[*gi].tabs[index], [color](core::TabMark& mark) { mark.color = color; });
    save();
    syncBar(id);
}

void Engine::pinTab(const core::Uuid& id, int index, bool pinned) {
    platform::dispatch::assertMain();
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    // No index check is made here; the index goes straight to core::pinning.
    groups[*gi] = core::pinning(groups[*gi], index, pinned);
    save();
    syncBar(id);
}

void Engine::applyMarks(const core::Uuid& id, const std::vector<std::optional<core::TabMark>>& marks) {
    platform::dispatch::assertMain();
    // A list with no marks at all returns before anything is cleared or saved.
    if (std::none_of(marks.begin(), marks.end(), [](const auto& mark) { return mark.has_value(); })) {
        return;
    }
    const auto gi = groupIndex(id);
    if (!gi) {
        return;
    }
    auto& group = groups[*gi];
    // Pins go through the pinning rule one by one, so that the pinned tabs stay a leading run whatever the
    // saved order said; names and colours are set directly.
    std::vector<std::uint32_t> toPin;
    // Extra marks or extra tabs past the shorter length are ignored, and those tabs keep their
    // current marks.
    for (std::size_t i = 0; i < marks.size() && i < group.tabs.size(); ++i) {
        auto& tab = group.tabs[i];
        const bool pin = marks[i] && marks[i]->pinned.value_or(false);
        // An empty entry clears the tab's mark.
        tab.mark = marks[i];
        if (tab.mark) {
            // The pin flag is removed from the stored mark, so pins are set only by pinning below.
            tab.mark->pinned.reset();
            tab.mark = core::TabMark::tidy(*tab.mark);
        }
        if (pin) {
            toPin.push_back(tab.windowID);
        }
    }
    // Each pin can reorder tabs, so tabs are found by window id rather than by the indices seen
    // earlier.
    for (const auto window : toPin) {
        for (int i = 0; i < static_cast<int>(group.tabs.size()); ++i) {
            if (group.tabs[static_cast<std::size_t>(i)].windowID == window) {
                group = core::pinning(group, i, true);
                break;
            }
        }
    }
    save();
    syncBar(id);
}

} // namespace corvane::app
