// The strips' commands, shortcut presses and the drag grouper's actions, turned into engine calls.
#include "Corvane/engine/Engine.h"
#include "Corvane/hub/Interaction.h"
#include "Corvane/session/FindTabs.h"
#include "core/common/CorvaneError.h"
#include "core/model/Pinning.h"
#include "platform/system/SystemLog.h"

#include <map>
#include <utility>

namespace corvane::app {

namespace dispatch = platform::dispatch;

namespace {

// A strip callback bound to its group: it runs fn with the engine and the group's id while the engine lives.
// The engine is held weakly: it owns the bar that holds the callback.
template <class F> auto onEngine(const std::weak_ptr<Engine>& weak, const core::Uuid& id, F fn) {
    // The returned callable passes its arguments to fn after the engine and the id, so fn must
    // take (Engine&, const core::Uuid&, ...). After the engine is gone, a call does nothing.
    return [weak, id, fn](auto... args) {
        if (auto engine = weak.lock()) {
            fn(*engine, id, args...);
        }
    };
}

} // namespace

// Builds every strip command for this group and hands them to the surface, then pushes the current
// update flag and settings to the bar. The callbacks hold the engine and the hub weakly, so
// commands from a bar that outlives either one are ignored.
void Interaction::wireBar(const core::Uuid& id, const std::shared_ptr<TabBar>& bar) {
    dispatch::assertMain();
    if (!bar) {
        return;
    }
    const std::weak_ptr<Engine> weak = engine;
    const std::weak_ptr<Interaction> hub = weak_from_this();
    StripCommands commands;
    commands.onSelect = onEngine(
        weak, id, [](Engine& e, const core::Uuid& g, int index) { e.switchTab(g, index, std::nullopt); });
    // The static members fit onEngine directly, since they take the engine and the id first.
    commands.onClose = onEngine(weak, id, &Interaction::closeTab);
    commands.onReorder = onEngine(weak, id, &Interaction::moveTab);
    commands.onDetach = onEngine(weak, id, &Interaction::detachTab);
    commands.onUngroup = onEngine(weak, id, [](Engine& e, const core::Uuid& g) { e.ungroup(g); });
    // Reads the hub's onUpdate when the button is clicked, not when the bar is wired.
    commands.onUpdate = [hub] {
        if (auto self = hub.lock()) {
            self->requestUpdate();
        }
    };
    commands.onMinimizeGroup = onEngine(weak, id, [](Engine& e, const core::Uuid& g) { e.minimizeGroup(g); });
    commands.onMoveToDisplay = onEngine(weak, id, [](Engine& e, const core::Uuid& g, std::uint32_t display) {
        e.moveGroupToDisplay(g, display);
    });
    commands.onRename = onEngine(weak, id,
                                 [](Engine& e, const core::Uuid& g, int index,
                                    const std::optional<std::string>& name) { e.renameTab(g, index, name); });
    commands.onColor = onEngine(weak, id,
                                [](Engine& e, const core::Uuid& g, int index,
                                   std::optional<core::TabColor> color) { e.setTabColor(g, index, color); });
    commands.onPin = onEngine(
        weak, id, [](Engine& e, const core::Uuid& g, int index, bool pinned) { e.pinTab(g, index, pinned); });
    commands.onSplitOption = onEngine(weak, id, [](Engine& e, const core::Uuid& g, core::SplitOption option) {
        e.setSplitOption(g, option);
    });
    commands.onSplit = onEngine(weak, id, &Interaction::split);
    // Needs both the hub and the engine alive, though only the engine is used by addWindows.
    commands.onAdd = [hub, weak, id](const std::vector<std::uint32_t>& ids) {
        auto self = hub.lock();
        auto e = weak.lock();
        if (self && e) {
            addWindows(*e, id, ids);
        }
    };
    commands.onMoveGroup = onEngine(weak, id, &Interaction::moveGroup);
    // Holds FindTabs weakly; with no FindTabs given, the command does nothing.
    commands.onFindTabs = [finder = std::weak_ptr<FindTabs>(findTabs)] {
        if (auto f = finder.lock()) {
            f->show();
        }
    };
    commands.onSavePreset = onEngine(
        weak, id, [](Engine& e, const core::Uuid& g, const std::string& name) { e.savePreset(g, name); });
    // Gives an empty list once the hub has gone.
    commands.candidates = [hub] {
        auto self = hub.lock();
        return self ? self->candidates() : std::vector<ui::WindowCandidate>{};
    };
    if (surface.wire) {
        surface.wire(*bar, std::move(commands));
    }
    if (surface.setUpdateAvailable) {
        surface.setUpdateAvailable(*bar, updateAvailable);
    }
    applyBarSettings(*bar);
}

void Interaction::applyBarSettings(TabBar& bar) {
    if (surface.applySettings) {
        surface.applySettings(bar, settings);
    }
}

// A key with no live group is dropped. A toggle press splits or unsplits instead of switching. A
// switch bumps the counter and keeps the string the engine returns.
void Interaction::hotkey(int key, int index, bool toggle, std::uint64_t at) {
    dispatch::assertMain();
    const auto id = keys.group(key);
    if (!id) {
        return;
    }
    if (toggle) {
        engine->toggleSplit(*id);
        return;
    }
    ++switches;
    lastSwitch = engine->switchTab(*id, index, at);
}

void Interaction::dragAction(const core::DragAction& action, const std::optional<corvane::Rect>& rect) {
    dispatch::assertMain();
    // A preview shows only when a rect came with it, labelled by whether the target is a group.
    if (const auto* preview = std::get_if<core::DragAction::Preview>(&action.value)) {
        if (rect && surface.showPreview) {
            surface.showPreview(*rect,
                                std::holds_alternative<core::DropTarget::Group>(preview->target.value));
        }
        return;
    }
    const auto* group = std::get_if<core::DragAction::Group>(&action.value);
    // Every action that is neither a preview nor a grouping hides the preview.
    if (!group) {
        if (surface.hidePreview) {
            surface.hidePreview();
        }
        return;
    }
    // The dragged window's frame from before the drag becomes its frame from before grouping.
    std::map<std::uint32_t, corvane::Point> origins;
    if (rect) {
        origins[group->dragged] = rect->origin;
    }
    try {
        if (const auto* onto = std::get_if<core::DropTarget::Group>(&group->onto.value)) {
            // A drop on a group whose key has ended is ignored.
            if (const auto id = keys.group(onto->key)) {
                engine->attach({group->dragged}, *id, origins);
            }
        } else {
            const auto target = std::get<core::DropTarget::Window>(group->onto.value).id;
            // A drop on a plain window makes a new group, with the target window first and the
            // dragged window second.
            engine->createGroup({target, group->dragged}, 1, std::nullopt, std::nullopt, origins);
        }
    } catch (const core::CorvaneError& error) {
        platform::system::log("Corvane: 끌어서 묶기 실패 " + error.description());
    }
}

void Interaction::closeTab(Engine& engine, const core::Uuid& id, int index) {
    try {
        engine.closeTab(id, index);
    } catch (const core::CorvaneError& error) {
        platform::system::log("Corvane: 탭 닫기 실패 " + error.description());
    }
}

void Interaction::moveTab(Engine& engine, const core::Uuid& id, int from, int to) {
    // The strip's index is mapped through core::reorderTarget against the group's current tabs.
    // When the group is unknown or no target results, the strip's index is used as is.
    int target = to;
    if (const auto index = engine.groupIndex(id)) {
        target = core::reorderTarget(engine.groups[*index], from, to).value_or(to);
    }
    try {
        engine.moveTab(id, from, target);
    } catch (const core::CorvaneError&) {
        // The strip shows the order it was dragged to: put it back to the group's real one.
        engine.syncBar(id);
    }
}

void Interaction::detachTab(Engine& engine, const core::Uuid& id, int index, corvane::Point point) {
    try {
        // For example, a drop at (500, 300) puts the window's top-left corner at (440, 290).
        engine.detach(id, index, corvane::Point{point.x - detachOffsetX, point.y - detachOffsetY});
    } catch (const core::CorvaneError&) {
        engine.syncBar(id);
    }
}

void Interaction::requestUpdate() {
    if (onUpdate) {
        onUpdate();
    }
}

void Interaction::split(Engine& engine, const core::Uuid& id, std::optional<int> index) {
    // No index means leave the split view.
    if (!index) {
        engine.unsplit(id);
        return;
    }
    try {
        engine.split(id, *index);
    } catch (const core::CorvaneError& error) {
        platform::system::log("Corvane: 나란히 보기 실패 " + error.description());
    }
}

// Tries all the windows in one attach first. If that throws, each window is attached on its own
// and any single failure is ignored.
void Interaction::addWindows(Engine& engine, const core::Uuid& id, const std::vector<std::uint32_t>& ids) {
    try {
        engine.attach(ids, id, {});
    } catch (const core::CorvaneError&) {
        // One refused window must not keep the others out.
        for (const auto window : ids) {
            try {
                engine.attach({window}, id, {});
            } catch (const core::CorvaneError&) {
            }
        }
    }
}

// Uses the hub's copy of the settings, so the exclusions are those from the last applySettings.
std::vector<ui::WindowCandidate> Interaction::candidates() {
    return engine->pickerCandidates(settings.excludedApps);
}

void Interaction::moveGroup(Engine& engine, const core::Uuid& id, core::DragPhase phase,
                            corvane::Point offset) {
    // The group is raised only as the drag begins; every phase then goes to the engine.
    if (phase == core::DragPhase::began) {
        engine.raise(id, false);
    }
    engine.moveGroup(id, phase, offset);
}

} // namespace corvane::app
