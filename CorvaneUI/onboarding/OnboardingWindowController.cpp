/*
 * Runs the onboarding window. The trust check picks the permission or ready page, and setStep
 * rebuilds that page from scratch each time. While on the permission page it polls once per
 * pollPeriod until trust is granted. It then calls onTrusted and switches to the ready page if the
 * window is still open. Appearance changes rebuild the current step on a later main-queue turn.
 * Both that deferred rebuild and the timer hold a weak handle to alive_, so if they run after the
 * controller is gone they do nothing.
 */
#include "CorvaneUI/onboarding/OnboardingWindowController.h"

#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/links/AppLinks.h"
#include "core/text/L10n.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/workspace/Opening.h"

#include <QLayout>
#include <QWidget>

namespace corvane::ui {

namespace appkit = platform::appkit;
namespace dispatch = platform::dispatch;

namespace {
constexpr EdgeInsets pageInsets{.top = 40, .leading = 40, .bottom = 28, .trailing = 40};
}

OnboardingWindowController::OnboardingWindowController(core::SettingsStore& settingsStore,
                                                       std::function<bool()> trusted)
    : store(settingsStore), isTrusted(std::move(trusted)),
      onOpenSettings([] { platform::workspace::openURL(AppLinks::accessibilitySettings()); }),
      window(std::make_unique<appkit::Window>(Rect{}, appkit::StyleMask::titled |
                                                          appkit::StyleMask::closable |
                                                          appkit::StyleMask::fullSizeContentView)) {
    // The page's heading says the title: the title bar shows only its close button over the page.
    window->setTitlebarAppearsTransparent(true);
    window->setTitleHidden(true);
    // The page is built in the colours of its appearance: built again when that changes. Later, not inside
    // the change, which the old page is still being told of.
    window->onAppearanceChange = [this] {
        // Copied per change, so the deferred rebuild can check the controller still exists.
        std::weak_ptr<bool> alive = alive_;
        dispatch::async(dispatch::mainQueue(), [this, alive] {
            if (alive.lock()) {
                setStep(step);
            }
        });
    };
    // An untrusted start shows the permission page, whose setStep starts polling.
    setStep(isTrusted() ? Step::ready : Step::permission);
}

OnboardingWindowController::~OnboardingWindowController() {
    // The callback captures `this`, so it is cleared before the controller goes.
    window->onAppearanceChange = nullptr;
    if (timer) {
        timer->cancel();
    }
    // content_ is destroyed before `window`, since it is declared later, so the window is detached
    // from the page before the page is deleted.
    window->setContentView(nullptr);
}

void OnboardingWindowController::setStep(Step next) {
    step = next;
    window->setTitle(core::L10n::t("app.onboarding.title"));
    std::unique_ptr<QWidget> page(
        paddedView(step == Step::ready ? readyPage() : permissionPage(), pageInsets, /*fill*/ true));
    // The button and the page behind the labels take the window's colours too, not the light defaults.
    applyAppearance(page.get(), window->effectiveAppearance());
    // The stack's fixed-size constraint makes the hint after adjustSize the page's full size, and
    // the window's content size is set from it.
    page->adjustSize();
    const auto fitting = page->sizeHint();
    // The window takes the new page before the old one is released by the move into content_.
    window->setContentView(page.get());
    content_ = std::move(page);
    window->setContentSize({double(fitting.width()), double(fitting.height())});
    if (auto* button = content_->findChild<QWidget*>("firstResponder")) {
        window->makeFirstResponder(button);
    }
    // startPolling returns early when a timer exists, so rebuilding the permission page never adds
    // a second timer.
    if (step == Step::permission) {
        startPolling();
    }
}

void OnboardingWindowController::bringToFront() {
    appkit::activate();
    window->makeKeyAndOrderFront();
    window->orderFrontRegardless();
}

void OnboardingWindowController::show() {
    setStep(isTrusted() ? Step::ready : Step::permission);
    // Only a hidden window is centred; an open one keeps its place.
    if (!window->isVisible()) {
        window->center();
    }
    bringToFront();
}

void OnboardingWindowController::startPolling() {
    if (timer) {
        return;
    }
    timer = dispatch::TimerSource::make(dispatch::mainQueue());
    std::weak_ptr<bool> alive = alive_;
    timer->setHandler([this, alive] {
        if (alive.lock()) {
            poll();
        }
    });
    // The first check comes one period, one second, after the start, then one every period.
    timer->scheduleAfter(pollPeriod, pollPeriod);
    timer->resume();
}

void OnboardingWindowController::poll() {
    if (!isTrusted()) {
        return;
    }
    // The timer is stopped before the callbacks so it fires no more. Resetting it lets
    // startPolling start anew later.
    timer->cancel();
    timer.reset();
    if (onTrusted) {
        onTrusted();
    }
    // A closed window stays closed.
    if (window->isVisible()) {
        setStep(Step::ready);
        bringToFront();
    }
}

void OnboardingWindowController::openSettings() {
    onOpenSettings();
}

void OnboardingWindowController::finish() {
    // The window is closed before onFinish runs.
    window->close();
    if (onFinish) {
        onFinish();
    }
}

} // namespace corvane::ui
