// Saved groups in the status menu: the list and the find entry wired, decorating, deleting, opening and
// telling how an opening ended.
#include "Corvane/engine/Engine.h"
#include "Corvane/session/FindTabs.h"
#include "Corvane/shell/AppShell.h"
#include "CorvaneUI/menu/AppMenu.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/dispatch/Dispatch.h"

namespace corvane::app {

namespace dispatch = platform::dispatch;
using core::L10n;

// Every callback installed here holds the shell only weakly, so a menu or find window that
// outlives the shell does nothing instead of keeping it alive.
void AppShell::wireOrganizeMenu(ui::AppMenu& menu) {
    dispatch::assertMain();
    std::weak_ptr<AppShell> weak = weak_from_this();
    // Without a find window only the menu callbacks are wired, and onFindTabs then holds an empty
    // weak pointer, so that menu item does nothing.
    if (findTabs) {
        findTabs->engine = engine;
        // The find window asks through this closure each time, so it sees a permission lost later;
        // once the shell is gone the answer is false.
        findTabs->active = [weak] {
            const auto self = weak.lock();
            return self && self->active;
        };
    }
    menu.decorate = [weak](ui::AppMenuState& state) {
        if (auto self = weak.lock()) {
            self->decoratePresets(state);
        } else {
            // With the shell gone the menu hides the find shortcut rather than show a stale
            // setting.
            state.findShortcut = false;
        }
    };
    menu.onFindTabs = [finder = std::weak_ptr<FindTabs>(findTabs)] {
        if (auto self = finder.lock()) {
            self->show();
        }
    };
    menu.onDeletePreset = [weak](int index) {
        if (auto self = weak.lock()) {
            self->deletePreset(index);
        }
    };
    menu.onOpenPreset = [weak](int index) {
        if (auto self = weak.lock()) {
            self->openPreset(index);
        }
    };
}

// The names come in the presets object's current order, and these positions are the indices that
// the delete and open callbacks pass back.
void AppShell::decoratePresets(ui::AppMenuState& state) {
    dispatch::assertMain();
    state.presets = engine->presets->presetNames();
    state.findShortcut = store.settings().findShortcut;
}

// The index is passed on unchecked; the presets object decides what an index out of range does.
void AppShell::deletePreset(int index) {
    dispatch::assertMain();
    engine->presets->deletePreset(index);
}

void AppShell::openPreset(int index) {
    dispatch::assertMain();
    const auto& list = engine->presets->savedPresets();
    // A menu built before the list changed can hand in an index that no longer exists; -1, or 3 in
    // a list of three, opens nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return;
    }
    // Without the permission no group can be built, so onboarding is shown instead of an attempt
    // that would fail.
    if (!active) {
        showOnboarding();
        return;
    }
    // The preset is copied, so the opener and its callback keep it even if the saved list changes
    // while it opens.
    const core::Preset preset = list[static_cast<std::size_t>(index)];
    if (const auto showing = engine->groupShowing(preset)) {
        engine->raise(*showing, false);
        return;
    }
    // An opening of this preset id is still running, so a second click is ignored.
    if (openers->openers.contains(preset.id)) {
        return;
    }
    // The callback holds its own copy of the preset, so the result names the preset as it was when
    // opening began; the opener gets the excluded apps as they are now.
    auto opener = PresetOpener::make(
        preset, engine, store.settings().excludedApps,
        [weak = weak_from_this(), preset](const PresetOpener::Result& result) {
            if (auto self = weak.lock()) {
                self->presetOpened(preset, result);
            }
        },
        openers);
    // The entry goes in before start(), so the id counts as opening from its first step on.
    openers->openers.emplace(preset.id, opener);
    opener->start();
}

void AppShell::presetOpened(const core::Preset& preset, const PresetOpener::Result& result) {
    // The refusal text goes to the log only; the alert below just says that there was one.
    if (result.refusal) {
        log("저장한 묶음 \"" + preset.name + "\"을 못 묶음: " + *result.refusal);
    }
    // An empty missing list means every tab came back, so there is nothing to tell; an absent list
    // means the whole opening failed, and the alert still shows.
    if (result.missing && result.missing->empty()) {
        return;
    }
    presetResultAlert(preset.name, result);
}

void AppShell::presetResultAlert(const std::string& name, const PresetOpener::Result& result) {
    platform::appkit::Alert alert;
    if (result.missing) {
        alert.messageText = L10n::t("app.preset.partial", name);
        std::string info = L10n::t("app.preset.partialInfo") + "\n";
        // Each missing tab gets its own bullet and an empty title shows as the untitled label;
        // missing {"Mail", ""} gives "• Mail", then "• " with the untitled label, under the intro
        // line.
        for (std::size_t i = 0; i < result.missing->size(); ++i) {
            const auto& tab = (*result.missing)[i];
            info += (i == 0 ? "• " : "\n• ") + (tab.empty() ? L10n::t("tabBar.untitled") : tab);
        }
        alert.informativeText = info;
    } else {
        alert.messageText = L10n::t("app.preset.failed", name);
        // The engine's reason is a log line, not the user's language: the log keeps it.
        alert.informativeText = L10n::t(result.refusal ? "app.preset.refusedInfo" : "app.preset.failedInfo");
    }
    // The folder hint goes after either text, set off by a blank line.
    if (result.folderHint) {
        alert.informativeText += "\n\n" + L10n::t("app.preset.folderHint");
    }
    alert.addButton(L10n::t("app.ok"));
    alert.layout();
    // The application is brought forward first because runModal blocks until OK and the alert must
    // be in front.
    platform::appkit::activate();
    alert.runModal();
}

} // namespace corvane::app
