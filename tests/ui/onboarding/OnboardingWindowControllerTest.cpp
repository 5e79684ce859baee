/*
 * Drives the onboarding window on the simulated desktop. The controller takes a settings store and
 * a trust check, starts on the permission page, polls the check once a second, and on success
 * switches to the ready page and calls onTrusted. Tests read the page through its labels and
 * through the main button named firstResponder, and they advance the desktop clock to make the
 * poll timer fire. Further tests cover the drag-modifier instruction, the button colours in light
 * and dark, the hidden title bar, the turning spinner and the application icon.
 */
#include "CorvaneUI/onboarding/OnboardingWindowController.h"

#include "CorvaneUI/links/AppLinks.h"
#include "CorvaneUI/menu/StatusIcon.h"
#include "core/text/L10n.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/ProgressIndicator.h"
#include "platform/appkit/Window.h"
#include "platform/ax/Accessibility.h"
#include "platform/dispatch/TimerSource.h"
#include "support/DesktopFixture.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;
using Step = ui::OnboardingWindowController::Step;

namespace {

// Onboarding on the simulated desktop, its trust test the desktop's own trust flag.
class OnboardingTest : public test::DesktopFixture {
public:
    void SetUp() override {
        DesktopFixture::SetUp();
        platform::appkit::ensureApplication();
        // The settings file sits in a temporary home, so each test starts from a fresh file.
        store = std::make_unique<core::SettingsStore>(home.path() / "settings.json",
                                                      std::chrono::system_clock::now());
        // Trust starts off, so a controller opens on the permission page unless a test grants
        // trust before make().
        desk->setTrusted(false);
    }
    void TearDown() override {
        controller.reset();
        DesktopFixture::TearDown();
    }
    void make() {
        // The check is evaluated when the controller is built, as the created-while-trusted test
        // shows, so the trust flag at the time make() runs decides the first page.
        controller = std::make_unique<ui::OnboardingWindowController>(
            *store, [] { return platform::ax::isProcessTrusted(); });
        controller->onTrusted = [this] { ++trusted; };
    }
    QPushButton* button() const {
        // On both pages the main button carries the object name firstResponder, so this finds it
        // whichever page is shown.
        return controller->window->contentView()->findChild<QPushButton*>("firstResponder");
    }
    // Whether the page shows a label with exactly this text.
    bool shows(const std::string& text) const {
        for (auto* label : controller->window->contentView()->findChildren<QLabel*>()) {
            if (label->text().toStdString() == text) {
                return true;
            }
        }
        return false;
    }

    test::TempHome home;
    std::unique_ptr<core::SettingsStore> store;
    std::unique_ptr<ui::OnboardingWindowController> controller;
    int trusted = 0;
};

TEST_F(OnboardingTest, pollsEverySecondUntilTheGrantTurnsItToTheReadyPage) {
    make();
    controller->show();
    EXPECT_EQ(controller->step, Step::permission);
    EXPECT_TRUE(shows("Corvane needs Accessibility access"));
    desk->advance(3s);
    EXPECT_EQ(trusted, 0);
    EXPECT_EQ(controller->step, Step::permission);

    desk->setTrusted(true);
    // The poll ticks fired at 1 s, 2 s and 3 s while trust was off. At 3.999 s nothing fires, and
    // the next millisecond reaches the 4 s tick that sees the grant.
    desk->advance(999ms);
    EXPECT_EQ(trusted, 0) << "the poll runs once a second";
    desk->advance(1ms);
    EXPECT_EQ(trusted, 1);
    EXPECT_EQ(controller->step, Step::ready);
    EXPECT_TRUE(controller->window->isVisible());
    EXPECT_TRUE(shows("You’re all set"));
    // The timer is dropped once trust arrives, so five more seconds call onTrusted no more.
    EXPECT_FALSE(controller->timer);
    desk->advance(5s);
    EXPECT_EQ(trusted, 1);
}

TEST_F(OnboardingTest, createdWhileTrustedItStartsReadyWithoutPolling) {
    desk->setTrusted(true);
    make();
    EXPECT_EQ(controller->step, Step::ready);
    EXPECT_FALSE(controller->timer);
}

TEST_F(OnboardingTest, aClosedWindowStaysClosedWhenThePermissionArrives) {
    make();
    controller->show();
    // Closing the window does not stop the poll. Trust still reaches onTrusted, but the window is
    // not shown again.
    controller->window->close();
    desk->setTrusted(true);
    desk->advance(1s);
    EXPECT_EQ(trusted, 1);
    EXPECT_FALSE(controller->window->isVisible());
}

TEST_F(OnboardingTest, showingTwiceStartsOneTimer) {
    make();
    controller->show();
    auto first = controller->timer;
    // A second show() while the poll runs keeps the same timer instead of starting a second one.
    controller->show();
    EXPECT_EQ(controller->timer, first);
}

TEST_F(OnboardingTest, theButtonsOpenTheSettingsAndCloseTheReadyPage) {
    make();
    controller->show();
    ASSERT_TRUE(button());
    EXPECT_EQ(controller->window->firstResponder(), button());
    // On the permission page the button opens the accessibility settings address. On the ready
    // page, the same named button closes the window and calls onFinish once.
    button()->click();
    EXPECT_EQ(desk->services().openedURLs(), std::vector<std::string>{ui::AppLinks::accessibilitySettings()});

    desk->setTrusted(true);
    controller->show();
    int finished = 0;
    controller->onFinish = [&] { ++finished; };
    button()->click();
    EXPECT_FALSE(controller->window->isVisible());
    EXPECT_EQ(finished, 1);
}

TEST_F(OnboardingTest, theInstructionNamesTheDragModifier) {
    EXPECT_EQ(ui::OnboardingWindowController::instruction(std::nullopt),
              "Drag a window by its title bar onto another window, pause, then let go to group them.");
    EXPECT_EQ(
        ui::OnboardingWindowController::instruction(core::Modifier::shift),
        "Hold ⇧ Shift and drag a window by its title bar onto another window, pause, then let go to group "
        "them.");
    auto settings = store->settings();
    settings.dragModifier = core::Modifier::command;
    // The drag modifier is read from the store when the controller is built, so it is written
    // before make().
    store->update([&](core::Settings& s) { s = settings; });
    desk->setTrusted(true);
    make();
    EXPECT_TRUE(shows(ui::OnboardingWindowController::instruction(core::Modifier::command)));
}

TEST_F(OnboardingTest, inDarkTheButtonTakesTheDarkColoursOfTheWindow) {
    for (const bool dark : {false, true}) {
        // Each pass builds a fresh controller and sets the appearance before show(). In dark, the
        // button colour must be below lightness 0.5 and its text above, and the reverse in light.
        make();
        controller->window->setAppearance(dark ? platform::appkit::Appearance::darkAqua
                                               : platform::appkit::Appearance::aqua);
        controller->show();
        ASSERT_TRUE(button());
        const auto palette = button()->palette();
        EXPECT_EQ(palette.color(QPalette::Button).lightnessF() < 0.5, dark);
        EXPECT_EQ(palette.color(QPalette::ButtonText).lightnessF() > 0.5, dark);
    }
}

TEST_F(OnboardingTest, theTitleShowsOnceAsTheHeadingOverAnUnmarkedTitleBar) {
    make();
    controller->show();
    const auto& window = *controller->window;
    // The window keeps its title for the window list while the title bar hides it and a heading
    // label shows it.
    EXPECT_EQ(window.title(), core::L10n::t("app.onboarding.title")) << "kept for the window list";
    EXPECT_TRUE(window.isTitleHidden());
    EXPECT_TRUE(window.titlebarAppearsTransparent());
    EXPECT_TRUE(shows(core::L10n::t("app.onboarding.title")));
    // The content rectangle equals the frame, so the page extends under the transparent title bar.
    EXPECT_EQ(window.contentRect().size, window.frame().size) << "the page runs under the title bar";
}

TEST_F(OnboardingTest, theWaitingIndicatorTurnsWhileThePermissionIsAwaited) {
    make();
    controller->show();
    // The indicator is no meta-object type of its own: found by its class.
    platform::appkit::ProgressIndicator* spinner = nullptr;
    // If several indicators were present, the last one found would be used.
    for (auto* view : controller->window->contentView()->findChildren<QWidget*>()) {
        if (auto* found = dynamic_cast<platform::appkit::ProgressIndicator*>(view)) {
            spinner = found;
        }
    }
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    // This is the spinner's rectangle in window coordinates. It is scaled by the rendered image's
    // device pixel ratio to cut the same region from the window image.
    const QRect area(spinner->mapTo(spinner->window(), QPoint()), spinner->size());
    const auto shown = [&] {
        desk->runUntilIdle();
        const QImage& image = controller->window->image();
        const double scale = image.devicePixelRatio();
        return image.copy(QRect((QPointF(area.topLeft()) * scale).toPoint(), area.size() * scale));
    };
    const QImage before = shown();
    // One stepTime later the rendered region must differ, which shows the animation advances with
    // the desktop clock.
    desk->advance(platform::appkit::ProgressIndicator::stepTime);
    EXPECT_NE(shown(), before);
}

TEST_F(OnboardingTest, thePermissionPageShowsTheApplicationIcon) {
    make();
    controller->show();
    const QImage icon = ui::StatusIcon::appIcon().pixels;
    bool found = false;
    for (auto* label : controller->window->contentView()->findChildren<QLabel*>()) {
        // A label counts only if its pixmap converts to an image equal to the icon's pixels.
        if (!label->pixmap().isNull() && label->pixmap().toImage() == icon) {
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(OnboardingTest, aSwitchToDarkWhileTheWindowIsOpenDarkensItsButton) {
    make();
    controller->show();
    // Switching the desktop to dark while the window is open must recolour the button once the
    // event loop has run.
    desk->setDarkAppearance(true);
    desk->runUntilIdle();
    ASSERT_TRUE(button());
    EXPECT_LT(button()->palette().color(QPalette::Button).lightnessF(), 0.5);
    EXPECT_GT(button()->palette().color(QPalette::ButtonText).lightnessF(), 0.5);
}

} // namespace
