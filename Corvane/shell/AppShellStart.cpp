// Start-up, the settings fan-out, the login item, the permission and activation, the one start of the core.
#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/engine/Engine.h"
#include "Corvane/engine/StripTabBar.h"
#include "Corvane/session/Session.h"
#include "Corvane/shell/AppShell.h"
#include "Corvane/updates/Updates.h"
#include "CorvaneUI/form/InterfaceLanguage.h"
#include "CorvaneUI/links/AppLinks.h"
#include "CorvaneUI/onboarding/OnboardingWindowController.h"
#include "CorvaneUI/settings/SettingsWindowController.h"
#include "core/store/SavedState.h"
#include "core/store/SessionFile.h"
#include "core/text/L10n.h"
#include "platform/ax/Accessibility.h"
#include "platform/cg/WindowList.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/system/Bundle.h"
#include "platform/system/LoginItem.h"
#include "platform/system/Updater.h"
#include "platform/workspace/Opening.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace fs = std::filesystem;

namespace {

std::string yesNo(bool value) {
    return value ? "true" : "false";
}

// Turning restore off sets retryUntil to the earliest time point, so any comparison with now finds
// it already passed.
void applyToSession(Session& session, const core::Settings& settings) {
    session.excluded = settings.excludedApps;
    session.autoRestore = settings.restoreOnLaunch;
    if (!settings.restoreOnLaunch) {
        session.retryUntil = std::chrono::system_clock::time_point::min();
    }
}

// A session file written before titles were hashed gets its salt now, so no readable title stays on disk.
void saltSessionFile() {
    // This runs before activation loads the session, so the loaded session file is already salted;
    // an unreadable or already salted file is left alone.
    const auto file = core::SessionFile::file();
    const auto session = core::SessionFile::load(file);
    if (!session || session->salt) {
        return;
    }
    try {
        session->save(file);
    } catch (const std::exception&) {
        // The start goes on; the next save of the session writes a salt anyway.
    }
}

// Whether the state file, as this process just wrote it, holds every leftover tab not yet put back.
bool leftoversStored(const Engine& engine) {
    if (engine.leftovers.empty()) {
        return true;
    }
    const auto state = core::SavedState::load(core::SavedState::file());
    // The state file must have been written by this process, checked by pid; a file from another
    // run, or one that cannot be read, counts as not holding the tabs, so the leftover file stays.
    if (!state || state->zarnPID != platform::workspace::currentApplication().pid) {
        return false;
    }
    // Tabs are matched by window ID alone, in any group; leftovers with IDs 5 and 9 count as
    // stored even if the state file holds them in different groups, but not if 5 is missing.
    std::set<std::uint32_t> stored;
    for (const auto& group : state->groups) {
        for (const auto& tab : group.tabs) {
            stored.insert(tab.windowID);
        }
    }
    return std::all_of(engine.leftovers.begin(), engine.leftovers.end(), [&](const core::TabGroup& group) {
        return std::all_of(group.tabs.begin(), group.tabs.end(),
                           [&](const core::Tab& tab) { return stored.contains(tab.windowID); });
    });
}

// The system's own permission prompt is a window of this owner.
constexpr std::string_view promptOwner = "universalAccessAuthWarn";

bool permissionPromptShown() {
    // Only windows on screen are searched; if no list can be read, no prompt is assumed, so the
    // settings screen opens.
    const auto list = platform::cg::windowList(platform::cg::listOnScreenOnly, 0);
    if (!list) {
        return false;
    }
    return std::any_of(list->begin(), list->end(), [](const platform::cf::Value& entry) {
        const auto* dict = entry.asDictionary();
        if (!dict) {
            return false;
        }
        const auto owner = dict->find(platform::cg::windowOwnerNameKey);
        if (owner == dict->end()) {
            return false;
        }
        const auto name = owner->second.asString();
        return name && name->find(promptOwner) != std::string::npos;
    });
}

} // namespace

fs::path AppShell::leftoverFile() {
    return core::SavedState::directory() / "leftover.json";
}

// The settings reach the session and engine before anything can activate, and the menu exists
// before offerMove or onboarding may show notices.
void AppShell::start() {
    dispatch::assertMain();
    ui::adoptInterfaceLanguage(settings.language);
    applyToSession(*session, settings);
    engine->perTabSize = settings.perTabSize;
    syncLoginItem();
    installMenu();
    std::weak_ptr<AppShell> weak = weak_from_this();
    updates->onChange = [weak] {
        if (auto self = weak.lock()) {
            self->refreshUpdateBadge();
        }
    };
    updates->start(settings.checkForUpdates);
    offerMove();
    checkCrashes();
    observeSystem();
    installSignalSources();
    // The repeating check notices the permission being granted or revoked in the system settings
    // even while onboarding is closed.
    timer = dispatch::TimerSource::make(dispatch::RunLoop::main());
    timer->setHandler([weak] {
        if (auto self = weak.lock()) {
            self->checkTrust();
        }
    });
    timer->scheduleAfter(trustCheckPeriod, trustCheckPeriod, trustCheckTolerance);
    timer->resume();
    saltSessionFile();
    // Trust is read once here: a trusted start activates, and an untrusted start or a first launch
    // shows onboarding.
    const bool trusted = trust();
    log("시작 pid " + std::to_string(platform::workspace::currentApplication().pid) + ", 권한 " +
        yesNo(trusted) + ", 처음 " + yesNo(firstLaunch));
    if (trusted) {
        activate();
        if (firstLaunch) {
            showOnboarding();
        }
    } else {
        showOnboarding();
    }
    // A first launch is told by a missing settings file, which otherwise waits for the first change of a
    // setting: onboarding has been shown, so the next launch is no longer the first.
    if (firstLaunch) {
        store.save();
    }
}

void AppShell::settingsChanged(const core::Settings& next) {
    dispatch::assertMain();
    // The old settings are kept so that each branch below can act only on what changed.
    const core::Settings old = settings;
    settings = next;
    ui::adoptInterfaceLanguage(next.language);
    if (next.language != old.language) {
        for (const auto& group : engine->groups) {
            const auto found = engine->bars.find(group.id);
            if (found == engine->bars.end()) {
                continue;
            }
            // Only strip bars are relabelled; other bar types are skipped by the cast.
            if (auto* bar = dynamic_cast<StripTabBar*>(found->second.get())) {
                bar->strip().relabel();
            }
        }
        refreshUpdateBadge();
    }
    // The updater may not exist yet, so the flag is passed on only when a controller is present.
    if (next.checkForUpdates != old.checkForUpdates && updates->controller) {
        updates->controller->updater().setAutomaticallyChecksForUpdates(next.checkForUpdates);
    }
    applyToSession(*session, next);
    const bool wasPerTab = engine->perTabSize;
    engine->perTabSize = next.perTabSize;
    // Only the change from on to off relays out every group; turning it on needs no relayout here.
    if (wasPerTab && !next.perTabSize) {
        engine->relayoutAll();
    }
    autoGrouping->settingsChanged(next);
    // set_difference expects both lists in sorted order; old {A,B} and new {B,C} give {C}, and
    // apps taken off the list are not regrouped here.
    std::set<std::string> newlyExcluded;
    std::set_difference(next.excludedApps.begin(), next.excludedApps.end(), old.excludedApps.begin(),
                        old.excludedApps.end(), std::inserter(newlyExcluded, newlyExcluded.end()));
    if (!newlyExcluded.empty() && active) {
        detachExcluded(newlyExcluded);
    }
}

void AppShell::syncLoginItem() {
    // The system's state wins: it is copied into the setting, never the other way round.
    if (!platform::bundle::mainBundle().isApplication) {
        return;
    }
    // An item waiting for the user's approval in the system's list is registered: the setting stays on.
    const auto status = platform::system::loginItemStatus();
    const bool enabled = status == platform::system::LoginItemStatus::enabled ||
                         status == platform::system::LoginItemStatus::requiresApproval;
    if (enabled != store.settings().launchAtLogin) {
        store.update([enabled](core::Settings& s) { s.launchAtLogin = enabled; });
    }
}

void AppShell::checkTrust() {
    dispatch::assertMain();
    const bool trusted = trust();
    // Only changes act: a revoked permission stops input and auto grouping but leaves the groups
    // in place.
    if (trusted && !active) {
        activate();
    } else if (!trusted && active) {
        active = false;
        log("권한이 꺼짐: 자동 묶기 · 입력을 멈추고 묶음은 그대로 둠");
        autoGrouping->stop();
        stopInput();
        showOnboarding();
    }
}

void AppShell::activate() {
    dispatch::assertMain();
    // Quitting blocks reactivation, so a permission that returns during quit starts nothing.
    if (active || quitting) {
        return;
    }
    active = true;
    // startCore runs once per process; a later activation only retries the session after a second
    // and finishes a start that was left pending.
    if (coreStarted) {
        log("권한이 돌아옴: 다시 켬");
        session->scheduleRetry(std::chrono::seconds(1));
        // The first activation's restore was skipped because the permission went away during the wait.
        if (finishPending) {
            finishStart();
        }
    } else {
        coreStarted = true;
        startCore();
    }
    autoGrouping->start(settings);
    startInput();
}

void AppShell::startCore() {
    dispatch::assertMain();
    // A launch seen while older watchdogs still put windows back (the new watchdog's own among them) must
    // not restore groups under their hands.
    session->held = true;
    session->load();
    const auto leftover = leftoverFile();
    const auto left = core::SavedState::load(leftover);
    const auto previous = core::SavedState::load(core::SavedState::file());
    // Groups from the leftover file go in first, then those from the last state file.
    if (left) {
        engine->leftovers.insert(engine->leftovers.end(), left->groups.begin(), left->groups.end());
    }
    if (previous) {
        engine->leftovers.insert(engine->leftovers.end(), previous->groups.begin(), previous->groups.end());
    }
    if (const auto report = engine->restoreLeftovers(); !report.empty()) {
        log(report);
    }
    // The save writes the leftovers not yet put back into the state file, which leftoversStored
    // checks next.
    engine->save();
    // Only once the tabs it held are in the state file may the leftover file go: a crash before that
    // finds them again at the next start.
    if (left && leftoversStored(*engine)) {
        std::error_code ignored;
        fs::remove(leftover, ignored);
    }
    launchGuardian();
    std::weak_ptr<AppShell> weak = weak_from_this();
    // finishStart waits until the older guardians are done or the oldGuardianWait deadline passes.
    waitForOldGuardians(dispatch::deadlineAfter(oldGuardianWait), [weak] {
        if (auto self = weak.lock()) {
            self->finishStart();
        }
    });
}

void AppShell::finishStart() {
    dispatch::assertMain();
    // If the permission went during the wait, the restore is deferred, and activate calls this
    // again once the permission returns.
    if (!active) {
        finishPending = true;
        return;
    }
    finishPending = false;
    // Releasing held lets the session restore groups again.
    session->held = false;
    engine->save();
    if (store.settings().restoreOnLaunch) {
        if (const auto report = session->restore(false); !report.empty()) {
            log(report);
        }
    }
    // Open windows are grouped after any restore.
    autoGrouping->groupOpenWindows();
}

void AppShell::showOnboarding() {
    dispatch::assertMain();
    // Onboarding is built once and reused; its callbacks hold the shell weakly.
    if (!onboarding) {
        onboarding = std::make_unique<ui::OnboardingWindowController>(store, trust);
        std::weak_ptr<AppShell> weak = weak_from_this();
        onboarding->onTrusted = [weak] {
            if (auto self = weak.lock()) {
                self->activate();
            }
        };
        onboarding->onOpenSettings = [weak] {
            if (auto self = weak.lock()) {
                self->requestTrust();
            }
        };
    }
    onboarding->show();
}

void AppShell::showSettings(std::optional<ui::SettingsPane> pane) {
    dispatch::assertMain();
    if (!settingsWindow) {
        settingsWindow = std::make_unique<ui::SettingsWindowController>(store);
        // The launch-at-login switch goes straight to the system, and the system's answer is
        // returned to the window.
        settingsWindow->onLaunchAtLoginChange = [](bool on) { return platform::system::LoginItem::set(on); };
    }
    settingsWindow->show(pane);
}

void AppShell::requestTrust() {
    dispatch::assertMain();
    // Only the first request shows the system prompt; later requests just open the accessibility
    // settings.
    if (promptedTrust) {
        platform::workspace::openURL(ui::AppLinks::accessibilitySettings());
        return;
    }
    promptedTrust = true;
    const bool answer = platform::ax::isProcessTrustedWithPrompt(true);
    log("권한 묻기(목록에 등록) 부름: 권한 " + yesNo(answer));
    if (answer) {
        platform::workspace::openURL(ui::AppLinks::accessibilitySettings());
    } else {
        // If not yet trusted, the shell waits promptLookDelay and then opens the settings only if
        // the system's own prompt did not appear, so the settings screen is not opened twice.
        later(promptLookDelay, [](AppShell& self) { self.openSettingsUnlessPrompted(); });
    }
}

void AppShell::openSettingsUnlessPrompted() {
    dispatch::assertMain();
    // When the system's prompt is on screen, it opens the settings itself.
    if (permissionPromptShown()) {
        log("시스템 권한 안내 창이 뜸: 설정 화면은 그 창이 엶");
        return;
    }
    log("시스템 권한 안내 창 없음: 설정 화면을 엶");
    platform::workspace::openURL(ui::AppLinks::accessibilitySettings());
}

} // namespace corvane::app
