#include "CorvaneUI/onboarding/OnboardingWindowController.h"

#include "platform/appkit/Window.h"
#include "platform/dispatch/TimerSource.h"

#include <utility>

namespace corvane::ui {

OnboardingWindowController::OnboardingWindowController(core::SettingsStore& store,
                                                       std::function<bool()> isTrusted)
    : store(store), isTrusted(std::move(isTrusted)) {}

OnboardingWindowController::~OnboardingWindowController() = default;

void OnboardingWindowController::show() {}

} // namespace corvane::ui
