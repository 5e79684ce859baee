#pragma once

#include "core/store/SettingsStore.h"

#include <functional>
#include <memory>

namespace platform::appkit {
class Window;
}
namespace platform::dispatch {
class TimerSource;
}

namespace corvane::ui {

// The window that explains the accessibility permission, notices when it is granted and then says how to
// group windows. Main thread only.
class OnboardingWindowController {
public:
    enum class Step { permission, ready };

    OnboardingWindowController(core::SettingsStore& store, std::function<bool()> isTrusted);
    OnboardingWindowController(const OnboardingWindowController&) = delete;
    OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;
    ~OnboardingWindowController();

    void show();
    void setStep(Step step);
    void openSettings();
    void finish();

    core::SettingsStore& store;
    const std::function<bool()> isTrusted;
    std::shared_ptr<platform::dispatch::TimerSource> timer;
    Step step = Step::permission;
    std::function<void()> onTrusted;
    std::function<void()> onFinish;
    std::function<void()> onOpenSettings;
    std::unique_ptr<platform::appkit::Window> window;
};

} // namespace corvane::ui
