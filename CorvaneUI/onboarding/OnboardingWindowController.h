#pragma once

#include "core/store/Modifier.h"
#include "core/store/SettingsStore.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace platform::appkit {
class Window;
}
namespace platform::dispatch {
class TimerSource;
}

namespace corvane::ui {

// The window that explains the accessibility permission, notices when it is granted and then says how to
// group windows. Main thread only. Pages: OnboardingPages.cpp; the picture: DragIllustration.cpp.
class OnboardingWindowController {
public:
    enum class Step { permission, ready };

    static constexpr std::chrono::seconds pollPeriod{1};

    OnboardingWindowController(core::SettingsStore& store, std::function<bool()> isTrusted);
    OnboardingWindowController(const OnboardingWindowController&) = delete;
    OnboardingWindowController& operator=(const OnboardingWindowController&) = delete;
    ~OnboardingWindowController();

    void show();
    void setStep(Step step);
    void openSettings();
    void finish();
    void startPolling();
    void poll();

    // The ready page's instruction for the drag modifier set, if any.
    static std::string instruction(const std::optional<core::Modifier>& dragModifier);

    core::SettingsStore& store;
    const std::function<bool()> isTrusted;
    std::shared_ptr<platform::dispatch::TimerSource> timer;
    Step step = Step::permission;
    std::function<void()> onTrusted;
    std::function<void()> onFinish;
    std::function<void()> onOpenSettings;
    std::unique_ptr<platform::appkit::Window> window;

private:
    QWidget* permissionPage();
    QWidget* readyPage();
    void bringToFront();

    // The page shown; the window hands it back when replaced.
    std::unique_ptr<QWidget> content_;
    // Keeps the poll's weak handle: the controller is owned by a plain pointer.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace corvane::ui
