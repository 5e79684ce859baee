// The hub's creation, start and stop, settings and the event taps.
#include "Corvane/engine/Engine.h"
#include "Corvane/hub/Interaction.h"
#include "Corvane/session/FindTabs.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/workspace/Workspace.h"

#include <utility>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace workspace = platform::workspace;

// settings starts as the store's current settings and shared is created here; hotkeys and drag are
// set only by make.
Interaction::Interaction(std::shared_ptr<Engine> engine, core::SettingsStore& store, StripSurface surface,
                         std::shared_ptr<FindTabs> findTabs)
    : engine(std::move(engine)), store(store), settings(store.settings()), shared(std::make_shared<Shared>()),
      surface(std::move(surface)), findTabs(std::move(findTabs)) {}

// After stop, both the timer and the tokens are already cleared; this covers a hub destroyed while
// still running.
Interaction::~Interaction() {
    if (retry) {
        retry->cancel();
    }
    for (const auto& token : tokens) {
        workspace::removeObserver(token);
    }
}

// Only make builds a hub, because the inputs' callbacks need a weak pointer to it, and that needs
// the shared_ptr to exist first.
std::shared_ptr<Interaction> Interaction::make(std::shared_ptr<Engine> engine, core::SettingsStore& store,
                                               StripSurface surface, std::shared_ptr<FindTabs> findTabs) {
    dispatch::assertMain();
    std::shared_ptr<Interaction> hub(
        new Interaction(std::move(engine), store, std::move(surface), std::move(findTabs)));
    std::weak_ptr<Interaction> weak = hub;
    hub->hotkeys = std::make_unique<HotkeyInput>([weak](int key, int index, bool toggle, std::uint64_t at) {
        if (auto self = weak.lock()) {
            self->hotkey(key, index, toggle, at);
        }
    });
    const std::int32_t own = workspace::currentApplication().pid;
    DragInput::Sources sources;
    sources.windows = [shared = hub->shared, own] { return shared->screenWindows(own); };
    sources.windowAt = [shared = hub->shared, own](corvane::Point p) { return shared->windowAt(p, own); };
    // Frames are read from the window server, with none for a window it does not report.
    sources.frame = [](std::uint32_t window) -> std::optional<corvane::Rect> {
        if (auto info = core::windowInfo(window)) {
            return info->rect;
        }
        return std::nullopt;
    };
    hub->drag = DragInput::make(
        std::move(sources),
        [weak](const core::DragAction& action, const std::optional<corvane::Rect>& rect) {
            if (auto self = weak.lock()) {
                self->dragAction(action, rect);
            }
        },
        own);
    return hub;
}

// The delayed call is dropped if the hub has gone by the time it fires.
void Interaction::later(std::chrono::nanoseconds delay, std::function<void(Interaction&)> fn) {
    dispatch::asyncAfter(dispatch::mainQueue(), delay, [weak = weak_from_this(), fn = std::move(fn)] {
        if (auto self = weak.lock()) {
            fn(*self);
        }
    });
}

// Order matters here. onBarCreated is set before the existing bars are wired, so every bar gets
// its commands. Settings are applied before the first refresh and before the taps start.
void Interaction::start() {
    dispatch::assertMain();
    std::weak_ptr<Interaction> weak = weak_from_this();
    engine->onBarCreated = [weak](const core::Uuid& id, const std::shared_ptr<TabBar>& bar) {
        if (auto self = weak.lock()) {
            self->wireBar(id, bar);
        }
    };
    for (const auto& group : engine->groups) {
        if (auto bar = engine->bar(group.id)) {
            wireBar(group.id, bar);
        }
    }
    engine->onChange = [weak] {
        if (auto self = weak.lock()) {
            self->scheduleRefresh();
        }
    };
    tokens.push_back(workspace::addObserver(workspace::Notification::activeSpaceDidChange,
                                            [weak](const workspace::NotificationInfo&) {
                                                if (auto self = weak.lock()) {
                                                    self->scheduleRefresh();
                                                }
                                            }));
    tokens.push_back(workspace::addObserver(
        workspace::Notification::didActivateApplication, [weak](const workspace::NotificationInfo&) {
            if (auto self = weak.lock()) {
                self->scheduleRefresh();
                // The application's windows may come forward only after it is active.
                self->later(activationRepublish, [](Interaction& hub) { hub.scheduleRefresh(); });
            }
        }));
    applySettings(store.settings());
    refresh();
    startTaps();
}

void Interaction::stop() {
    dispatch::assertMain();
    // The timer is taken out first, so a later startTaps builds a fresh one.
    if (auto timer = std::exchange(retry, nullptr)) {
        timer->cancel();
    }
    hotkeys->tap().stop();
    drag->stop();
    if (surface.hidePreview) {
        surface.hidePreview();
    }
    // The tokens are moved out, so a second stop, or the destructor, removes nothing twice.
    for (const auto& token : std::exchange(tokens, {})) {
        workspace::removeObserver(token);
    }
}

void Interaction::applySettings(const core::Settings& s) {
    dispatch::assertMain();
    // This copy is what candidates and every bar wired later read.
    settings = s;
    auto decided = core::hotkeySettings(s);
    // decided is built beforehand, so only the swap happens inside withState.
    hotkeys->withState([&](HotkeyState& state) { std::swap(state.snapshot.settings, decided); });
    drag->configure(s.dragModifier.value(), s.dragHoldSeconds);
    shared->publishExcluded(s.excludedApps);
    for (const auto& group : engine->groups) {
        if (auto bar = engine->bar(group.id)) {
            applyBarSettings(*bar);
        }
    }
    // FindTabs is given the engine and its shortcut again on every settings change.
    if (findTabs) {
        findTabs->engine = engine;
        findTabs->setHotKey(s.findShortcut);
    }
}

void Interaction::applyUpdateAvailable() {
    dispatch::assertMain();
    for (const auto& group : engine->groups) {
        auto bar = engine->bar(group.id);
        if (bar && surface.setUpdateAvailable) {
            surface.setUpdateAvailable(*bar, updateAvailable);
        }
    }
}

void Interaction::startTaps() {
    dispatch::assertMain();
    // The drag tap only once the shortcut tap runs: both need the same permission.
    const bool running = hotkeys->tap().start() && drag->tap().start();
    // Once both taps run, any pending retry timer is cancelled.
    if (running) {
        if (auto timer = std::exchange(retry, nullptr)) {
            timer->cancel();
        }
        return;
    }
    // A retry already scheduled is left to fire, so repeated failures never stack timers.
    if (retry) {
        return;
    }
    retry = dispatch::TimerSource::make(dispatch::mainQueue());
    retry->setHandler([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->startTaps();
        }
    });
    // The first retry comes after 3000 ms, then again every 3000 ms until both taps start.
    retry->scheduleAfter(tapRetryPeriod, std::chrono::nanoseconds(tapRetryPeriod));
    retry->resume();
}

} // namespace corvane::app
