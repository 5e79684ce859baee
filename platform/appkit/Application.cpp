/*
 * Keeps the process-wide application state on the main thread and routes everything through it.
 * Registering a window also hooks the current scheduler's idle callback and the workspace
 * backend's theme, input and accessibility callbacks. Input from the window server goes first to
 * the event previews, newest first. Keys then go to the key window, and mouse events go to the
 * window under the pointer, with a press held by its window. Changes queue one display pass on the
 * main queue, which flushes Qt's posted events and renders each window still known by its number.
 */
#include "platform/appkit/Application.h"

#include "platform/Backend.h"
#include "platform/appkit/Appearance.h"
#include "platform/appkit/ControlStyle.h"
#include "platform/appkit/TextLanguage.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowAccessibility.h"
#include "platform/cg/WindowContents.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/workspace/Notifications.h"
#include "platform/workspace/Workspace.h"

#include <QApplication>
#include <QImage>
#include <QMetaObject>

#include <algorithm>
#include <cstdlib>

namespace platform::appkit {

namespace {

// The application's state: main thread only.
struct State {
    // Raw pointers in registration order, removed only by unregisterWindow.
    std::vector<Window*> windows;
    Window* key = nullptr;
    // The window that got the last mouse event; used to send pointerLeft on a change of target and
    // to keep drags and releases on their window.
    Window* pointerWindow = nullptr;
    // Paired with displayScheduled: a flag left set under a scheduler that has since been replaced
    // does not block a pass on the new one.
    std::weak_ptr<Scheduler> displayScheduledOn;
    bool displayScheduled = false;
    // Held weakly so that a newly installed backend or scheduler is noticed and hooked again,
    // without keeping the old one alive.
    std::weak_ptr<WorkspaceBackend> observedBackend;
    std::weak_ptr<Scheduler> hookedScheduler;
    // Previews with their tokens in the order added; tokens start at 1 and only grow, so a removed
    // token is never reused.
    std::vector<std::pair<std::uint64_t, EventPreview>> previews;
    std::uint64_t nextPreview = 1;
};

State& state() {
    static State s;
    return s;
}

void systemAppearanceChanged() {
    for (auto* window : state().windows) {
        // Only windows without their own appearance override follow the system change.
        if (!window->appearance()) {
            window->appearanceDidChange();
        }
    }
}

// The display pass also runs whenever the main queue runs dry, so a change made by a plain widget call
// (update(), a new text) shows without waiting for Qt's own loop.
void hookScheduler() {
    auto current = schedulerPtr();
    // Hooks once per scheduler instance; a replaced scheduler gets the hook again.
    if (state().hookedScheduler.lock() == current) {
        return;
    }
    state().hookedScheduler = current;
    current->setMainIdleHook([] { displayIfNeeded(); });
}

// The theme notification of the backend in use (a test installs a new desktop per test).
void observeBackend() {
    auto backend = installed().workspace;
    // With no backend yet, or the same one already observed, there is nothing to register.
    if (!backend || state().observedBackend.lock() == backend) {
        return;
    }
    state().observedBackend = backend;
    workspace::addDistributedObserver(std::string(themeChangedNotification),
                                      [](const std::string&) { systemAppearanceChanged(); });
    cg::setOwnWindowInputHandler(
        [](cg::WindowNumber window, const cg::Event& event) { deliverEvent(window, event); });
    cg::setAccessibilityProvider(windowAccessibility);
}

} // namespace

void ensureApplication() {
    // An existing application is reused as is, whichever code made it.
    if (QCoreApplication::instance()) {
        return;
    }
    // Corvane's windows live in the window server, never on a screen of Qt's.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    // Static because QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "Corvane";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    app->setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new ControlStyle);
    applyTextLanguage();
}

void bindMainQueue(RealScheduler& scheduler) {
    ensureApplication();
    QCoreApplication* app = QCoreApplication::instance();
    // The wakeup may fire on any thread and only posts a queued call, so draining happens on the
    // main thread; the scheduler is captured by reference and must outlive the loop.
    scheduler.setMainWakeup([app, &scheduler] {
        QMetaObject::invokeMethod(
            app, [&scheduler] { scheduler.drainMain(); }, Qt::QueuedConnection);
    });
}

int runMainLoop() {
    ensureApplication();
    return QApplication::exec();
}

void stopMainLoop(int status) {
    if (auto* app = QCoreApplication::instance()) {
        app->exit(status);
    }
}

void displayIfNeeded() {
    dispatch::assertMain();
    // Cleared first, so a change made during this pass schedules a fresh one.
    state().displayScheduled = false;
    if (!QCoreApplication::instance()) {
        return;
    }
    QCoreApplication::sendPostedEvents();
    // Iterates a copy, because rendering may register or unregister windows; a window no longer
    // found by its number is skipped.
    const auto windows = state().windows;
    for (auto* window : windows) {
        if (Window::withNumber(window->windowNumber()) == window) {
            window->displayIfNeeded();
        }
    }
}

void scheduleDisplay() {
    auto current = schedulerPtr();
    // Two changes in one turn on the same scheduler queue one pass; after the scheduler is
    // swapped, the stale flag is ignored and a pass is queued on the new one.
    if (state().displayScheduled && state().displayScheduledOn.lock() == current) {
        return;
    }
    state().displayScheduled = true;
    state().displayScheduledOn = current;
    dispatch::async(dispatch::mainQueue(), [] { displayIfNeeded(); });
}

std::vector<Window*> windows() {
    return state().windows;
}

Window* keyWindow() {
    return state().key;
}

Window* mainWindow() {
    Window* key = state().key;
    // The main window is the key window when it can become main, otherwise none.
    return key && key->canBecomeMain() ? key : nullptr;
}

bool isActive() {
    auto front = workspace::frontmostApplication();
    return front && front->pid == workspace::currentApplication().pid;
}

void activate() {
    workspace::activate(workspace::currentApplication().pid);
}

void deliverEvent(cg::WindowNumber number, const cg::Event& event) {
    dispatch::assertMain();
    // The latest preview first; a preview may remove itself or others while it runs.
    const auto previews = state().previews;
    for (auto it = previews.rbegin(); it != previews.rend(); ++it) {
        const bool live = std::any_of(state().previews.begin(), state().previews.end(),
                                      [&](const auto& p) { return p.first == it->first; });
        // A consumed event reaches no window but still schedules a display pass.
        if (live && it->second(number, event)) {
            scheduleDisplay();
            return;
        }
    }
    // Keys go only to the key window and are dropped without one; modifier-only changes are
    // dropped.
    if (event.type == cg::keyDown || event.type == cg::keyUp) {
        if (Window* key = state().key) {
            key->handleEvent(event);
        }
        return;
    }
    if (event.type == cg::flagsChanged) {
        return;
    }
    Window* target = Window::withNumber(number);
    // After a left press on window A, a drag or mouse-up over B still goes to A; a move, a scroll
    // or a new press retargets to the window under the pointer.
    const bool grabbed = state().pointerWindow && event.type != cg::mouseMoved &&
                         event.type != cg::scrollWheel && !isMouseDown(event.type);
    if (grabbed && Window::withNumber(state().pointerWindow->windowNumber())) {
        // A press keeps its window until the buttons are up, wherever the pointer goes.
        target = state().pointerWindow;
    }
    // Leaving is announced only to a window that still exists.
    if (state().pointerWindow && state().pointerWindow != target &&
        Window::withNumber(state().pointerWindow->windowNumber())) {
        state().pointerWindow->pointerLeft();
    }
    // Becomes null when the pointer is over no window of this process.
    state().pointerWindow = target;
    if (target) {
        target->handleEvent(event);
    }
}

std::uint64_t addEventPreview(EventPreview preview) {
    const auto token = state().nextPreview++;
    state().previews.emplace_back(token, std::move(preview));
    return token;
}

void removeEventPreview(std::uint64_t token) {
    // An unknown token is ignored.
    std::erase_if(state().previews, [token](const auto& p) { return p.first == token; });
}

bool isMouseDown(cg::EventType type) {
    return type == cg::leftMouseDown || type == cg::rightMouseDown || type == cg::otherMouseDown;
}

void beep() {
    cg::beep();
}

void registerWindow(Window* window) {
    observeBackend();
    hookScheduler();
    state().windows.push_back(window);
}

void unregisterWindow(Window* window) {
    auto& s = state();
    std::erase(s.windows, window);
    if (s.key == window) {
        s.key = nullptr;
    }
    if (s.pointerWindow == window) {
        s.pointerWindow = nullptr;
    }
}

void setKeyWindow(Window* window) {
    state().key = window;
}

cg::WindowImage windowImageOf(const QImage& image) {
    cg::WindowImage handed;
    handed.width = std::uint32_t(image.width());
    handed.height = std::uint32_t(image.height());
    handed.scale = image.devicePixelRatio();
    // Copies width × height × 4 bytes, four bytes per pixel row after row: a 100 by 50 image gives
    // 20000 bytes.
    handed.pixels = std::make_shared<const std::vector<std::uint8_t>>(
        image.constBits(), image.constBits() + std::size_t(image.width()) * image.height() * 4);
    return handed;
}

void handOverImage(const Window& window) {
    cg::setWindowImage(window.windowNumber(), window.handedImage());
    // The description is sent only when the window has a describe callback.
    if (window.describe) {
        cg::setWindowDescription(window.windowNumber(), window.describe());
    }
}

void handOverAttributes(const Window& window) {
    cg::setWindowHasShadow(window.windowNumber(), window.hasShadow());
    cg::setWindowIgnoresMouseEvents(window.windowNumber(), window.ignoresMouseEvents());
}

} // namespace platform::appkit
