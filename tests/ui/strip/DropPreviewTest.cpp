/*
 * Checks the drop preview panel. It should fade in over a target rect given in top-left desktop
 * coordinates and change its wording when re-shown. A show during its fade-out must keep the same
 * panel, and a finished fade-out must release the panel. The fixture creates the preview after the
 * application exists and resets it before the desktop fixture tears down. announced() collects the
 * texts spoken on the simulated desktop. Time is virtual: advance moves the fades forward and
 * runUntilIdle runs any deferred work.
 */
#include "support/DesktopFixture.h"

#include "CorvaneUI/strip/DropPreview.h"
#include "platform/appkit/Application.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;
using ui::DropPreview;

namespace {

class DropPreviewTest : public corvane::test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        platform::appkit::ensureApplication();
        preview = DropPreview::make();
    }
    void TearDown() override {
        // The preview goes first, so it is destroyed while the simulated desktop it draws on still
        // exists.
        preview.reset();
        DesktopFixture::TearDown();
    }
    std::shared_ptr<DropPreview> preview;
    std::vector<std::string> announced() const {
        std::vector<std::string> texts;
        for (const auto& a : desk->announcements()) {
            // Every announcement must carry priority 90. A failing check still records the text,
            // so the caller's comparison also runs.
            EXPECT_EQ(a.priority, 90);
            texts.push_back(a.text);
        }
        return texts;
    }
};

} // namespace

TEST_F(DropPreviewTest, ShowingFadesInOverTheTargetAndAnnouncesOnce) {
    preview->show({200, 100, 600, 300}, false);
    ASSERT_TRUE(preview->panel());
    // Flipped at the 900-point main screen: Cocoa y = 900 - 100 - 300.
    EXPECT_EQ(preview->panel()->frame(), Rect(200, 500, 600, 300));
    EXPECT_TRUE(preview->panel()->ignoresMouseEvents());
    EXPECT_FALSE(preview->panel()->canBecomeKey());
    // 200 ms of virtual time is enough for the fade-in to reach full opacity.
    desk->advance(200ms);
    EXPECT_DOUBLE_EQ(preview->panel()->alphaValue(), 1.0);
    // The re-show moves the target and switches to the grouping wording. The list below expects
    // exactly one announcement across both shows.
    preview->show({300, 100, 600, 300}, true);
    EXPECT_EQ(preview->view().text, "Release to add to this group");
    EXPECT_EQ(announced(), std::vector<std::string>{"Release to group with this window"});
}

TEST_F(DropPreviewTest, AShowWithinTheFadeOutKeepsThePanel) {
    preview->show({200, 100, 600, 300}, false);
    desk->advance(200ms);
    auto* panel = preview->panel();
    // Hide starts a fade-out. The show 50 ms later lands inside it, so the same panel pointer must
    // survive and return to full opacity.
    preview->hide();
    desk->advance(50ms);
    preview->show({200, 100, 600, 300}, false);
    desk->advance(300ms);
    EXPECT_EQ(preview->panel(), panel);
    EXPECT_DOUBLE_EQ(panel->alphaValue(), 1.0);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(DropPreviewTest, AFinishedFadeOutDropsThePanelAndTheNextShowMakesANewOne) {
    preview->show({200, 100, 600, 300}, false);
    desk->advance(200ms);
    preview->hide();
    desk->advance(200ms);
    // The fade-out has ended, and runUntilIdle lets the deferred release of the panel run before
    // the check.
    desk->runUntilIdle();
    EXPECT_FALSE(preview->panel());
    preview->show({200, 100, 600, 300}, false);
    ASSERT_TRUE(preview->panel());
    // A fresh panel starts its fade from below full opacity rather than reusing the old alpha.
    EXPECT_LT(preview->panel()->alphaValue(), 1.0);
}

TEST_F(DropPreviewTest, ReducedMotionMakesTheFadesInstant) {
    // With reduced motion on, show reaches alpha 1 with no virtual time passing, and hide drops
    // the panel as soon as deferred work runs.
    desk->setReduceMotion(true);
    preview->show({200, 100, 600, 300}, false);
    EXPECT_DOUBLE_EQ(preview->panel()->alphaValue(), 1.0);
    preview->hide();
    desk->runUntilIdle();
    EXPECT_FALSE(preview->panel());
}

TEST_F(DropPreviewTest, AHideWithoutAShowDoesNothing) {
    preview->hide();
    desk->runUntilIdle();
    EXPECT_FALSE(preview->panel());
    EXPECT_TRUE(announced().empty());
}
