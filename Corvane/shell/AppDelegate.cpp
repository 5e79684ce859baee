/*
 * Builds the settings store and the engine at construction and creates the session, automatic
 * grouping, tab search, interaction and shell lazily on first request, so each is made once and
 * shared. wire connects their callbacks and only then starts the shell. Every callback holds a
 * weak reference to the delegate, so none of them keeps it alive. Reopen requests arrive from the
 * system or from another start through a distributed notification, and both show either the
 * settings or the onboarding window.
 */
#include "Corvane/shell/AppDelegate.h"

#include "Corvane/autogroup/AutoGrouping.h"
#include "Corvane/engine/Engine.h"
#include "Corvane/engine/StripTabBar.h"
#include "Corvane/hub/BarSurface.h"
#include "Corvane/hub/Interaction.h"
#include "Corvane/session/FindTabs.h"
#include "Corvane/session/PresetOpener.h"
#include "Corvane/session/Session.h"
#include "Corvane/shell/AppShell.h"
#include "Corvane/updates/Updates.h"
#include "CorvaneUI/strip/DropPreview.h"
#include "platform/ax/Accessibility.h"
#include "platform/dispatch/Dispatch.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace workspace = platform::workspace;

namespace {

// symlink_status doesn't follow links, so a dangling link at the path still counts as present; an
// error reading the status counts as missing.
bool settingsFileMissing() {
    std::error_code error;
    return !std::filesystem::exists(
        std::filesystem::symlink_status(core::SettingsStore::defaultURL(), error));
}

} // namespace

// The delegate must be owned by a shared pointer, because wire and systemDelegate take
// weak_from_this.
std::shared_ptr<AppDelegate> AppDelegate::make() {
    return std::shared_ptr<AppDelegate>(new AppDelegate());
}

AppDelegate::AppDelegate()
    : firstLaunch(settingsFileMissing()),
      store(std::make_unique<core::SettingsStore>(core::SettingsStore::defaultURL(),
                                                  std::chrono::system_clock::now())),
      engine(Engine::make(stripTabBarFactory())) {}

AppDelegate::~AppDelegate() {
    if (reopenToken_) {
        workspace::removeObserver(*reopenToken_);
    }
}

std::shared_ptr<Session> AppDelegate::session() {
    if (!session_) {
        session_ = Session::make(engine);
    }
    return session_;
}

std::shared_ptr<AutoGrouping> AppDelegate::autoGrouping() {
    if (!auto_) {
        auto_ = AutoGrouping::make(engine);
    }
    return auto_;
}

std::shared_ptr<FindTabs> AppDelegate::findTabs() {
    if (!findTabs_) {
        findTabs_ = FindTabs::make();
    }
    return findTabs_;
}

std::shared_ptr<Interaction> AppDelegate::interaction() {
    if (!interaction_) {
        // The drop preview is made together with the interaction and kept alive by the delegate;
        // this call also creates the tab search when it doesn't exist yet.
        preview_ = ui::DropPreview::make();
        interaction_ = Interaction::make(engine, *store, barSurface(preview_), findTabs());
    }
    return interaction_;
}

std::shared_ptr<AppShell> AppDelegate::shell() {
    if (!shell_) {
        // Session and automatic grouping are taken through their accessors, so the shell gets the
        // same instances the delegate hands out elsewhere.
        auto sessionNow = session();
        auto autoNow = autoGrouping();
        shell_ = AppShell::make({.store = *store,
                                 .engine = engine,
                                 .session = sessionNow,
                                 .autoGrouping = autoNow,
                                 .trust = [] { return platform::ax::isProcessTrusted(); },
                                 .firstLaunch = firstLaunch,
                                 .updates = Updates::make(),
                                 .findTabs = findTabs()});
    }
    return shell_;
}

void AppDelegate::applicationDidFinishLaunching() {
    dispatch::assertMain();
    wire();
}

void AppDelegate::wire() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    engine->onSave = [weak] {
        // Engine saves are skipped while the session has writing off, as during its own group
        // creation and release.
        if (auto self = weak.lock(); self && self->session()->writing) {
            self->session()->save();
        }
    };
    engine->onWindowGone = [weak](const core::TabGroup& group) {
        if (auto self = weak.lock()) {
            self->session()->noteGone(group);
        }
    };
    autoGrouping()->restoreAwaits = [weak](const std::string& bundleID) {
        auto self = weak.lock();
        return self && self->session()->awaits(bundleID);
    };
    // The openers table is captured weakly; once it is gone, no application counts as awaited by a
    // preset.
    autoGrouping()->presetAwaits = [openers = std::weak_ptr<PresetOpeners>(shell()->openers)] {
        const auto table = openers.lock();
        return table ? table->awaitedApps() : std::set<std::string>{};
    };
    store->onChange = [weak](const core::Settings& next) {
        if (auto self = weak.lock()) {
            self->shell()->settingsChanged(next);
            self->interaction()->applySettings(next);
        }
    };
    shell()->startInput = [weak] {
        if (auto self = weak.lock()) {
            self->interaction()->start();
        }
    };
    shell()->stopInput = [weak] {
        if (auto self = weak.lock()) {
            self->interaction()->stop();
        }
    };
    shell()->onUpdateChanged = [weak](bool available) {
        if (auto self = weak.lock()) {
            self->interaction()->updateAvailable = available;
            self->interaction()->applyUpdateAvailable();
        }
    };
    interaction()->onUpdate = [weak] {
        if (auto self = weak.lock()) {
            self->shell()->updates->showNotice();
        }
    };
    // Listening comes before the start: a second start may ask as soon as this one holds the lock, and a
    // request posted while the start runs would otherwise be lost. Its answer runs on a later turn, after the
    // start.
    reopenToken_ = workspace::addDistributedObserver(reopenNotification, [weak](const std::string&) {
        dispatch::assertMain();
        if (auto self = weak.lock()) {
            self->reopen();
        }
    });
    // The shell starts only after every callback is set, so nothing it triggers finds a callback
    // still empty.
    shell()->start();
}

void AppDelegate::reopen() {
    AppShell::log("다시 열기: 창을 보임");
    if (shell()->active) {
        shell()->showSettings();
    } else {
        shell()->showOnboarding();
    }
}

// Shows the settings or onboarding window whatever the visibility flag, then returns false.
bool AppDelegate::applicationShouldHandleReopen(bool) {
    reopen();
    return false;
}

workspace::TerminateReply AppDelegate::applicationShouldTerminate() {
    // The shell's quit runs before the reply, and termination is never delayed.
    shell()->quit();
    return workspace::TerminateReply::now;
}

workspace::ApplicationDelegate AppDelegate::systemDelegate() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Once the delegate is destroyed, reopen requests are not handled and termination goes ahead
    // at once.
    return {.shouldHandleReopen =
                [weak](bool visible) {
                    auto self = weak.lock();
                    return self ? self->applicationShouldHandleReopen(visible) : false;
                },
            .shouldTerminate =
                [weak] {
                    auto self = weak.lock();
                    return self ? self->applicationShouldTerminate() : workspace::TerminateReply::now;
                }};
}

} // namespace corvane::app
