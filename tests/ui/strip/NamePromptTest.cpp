/*
 * Checks the modal name prompt. ask returns the trimmed field text on OK, even when it is empty,
 * and nullopt on Cancel. The application that was in front comes back afterwards. alert builds the
 * message, the informative text, OK and Cancel buttons and a 280-point field. A modal responder,
 * set before each ask and cleared in TearDown, answers the alert synchronously inside ask. It
 * records the field's starting text and the frontmost application, then types and presses a
 * button.
 */
#include "support/DesktopFixture.h"

#include "CorvaneUI/strip/NamePrompt.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/cg/Event.h"
#include "platform/workspace/Workspace.h"

#include <gtest/gtest.h>

using namespace corvane;
using platform::appkit::Alert;

namespace {

class NamePromptTest : public corvane::test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        platform::appkit::ensureApplication();
        desk->addApp({.pid = 501, .bundleID = "com.example.notes", .name = "Notes"});
        // Notes is made frontmost so the Cancel test can check that it regains the front after the
        // prompt.
        desk->activate(501);
        desk->runUntilIdle();
    }
    void TearDown() override {
        // The responder is cleared so it cannot answer an alert raised by a later test.
        platform::appkit::setModalResponder(nullptr);
        DesktopFixture::TearDown();
    }
    // Answers the prompt by typing `text` into its field and pressing the button.
    void answerWith(std::string text, std::size_t button) {
        // text and button are captured by value because the lambda runs later, from inside ask.
        platform::appkit::setModalResponder([this, text, button](Alert& alert) {
            // The alert's first responder must be the line edit. A failed ASSERT here returns only
            // from this lambda, not from the test.
            auto* field = dynamic_cast<QLineEdit*>(alert.window().firstResponder());
            ASSERT_TRUE(field);
            seenValue = field->text().toStdString();
            // Records which application is in front while the alert is open. The Cancel test
            // expects the test's own application.
            frontWhileAsking = platform::workspace::frontmostApplication()->pid;
            field->setText(QString::fromStdString(text));
            alert.press(button);
        });
    }
    std::string seenValue;
    platform::Pid frontWhileAsking = 0;
};

} // namespace

TEST_F(NamePromptTest, OKReturnsTheTrimmedTextEvenWhenEmpty) {
    answerWith("   ", 0);
    // Whitespace-only text trims to an empty string, but the optional is still engaged, not
    // nullopt.
    EXPECT_EQ(ui::NamePrompt::ask("Group name", "Reopen it later.", ""), std::optional<std::string>(""));
    answerWith("  Work \n", 0);
    EXPECT_EQ(ui::NamePrompt::ask("Group name", std::nullopt, "Old"), std::optional<std::string>("Work"));
    // The field opened holding the current name passed as the third argument.
    EXPECT_EQ(seenValue, "Old");
}

TEST_F(NamePromptTest, CancelReturnsNothingAndTheFrontApplicationComesBack) {
    answerWith("typed", 1);
    EXPECT_EQ(ui::NamePrompt::ask("Tab name", std::nullopt, "x"), std::nullopt);
    // While the alert is up, the current application is frontmost. Afterwards pid 501 is back in
    // front.
    EXPECT_EQ(frontWhileAsking, platform::workspace::currentApplication().pid);
    EXPECT_EQ(platform::workspace::frontmostApplication()->pid, 501);
}

TEST_F(NamePromptTest, TheAlertAsksWithTheTitleAndTheMessage) {
    auto built = ui::NamePrompt::alert("Group name", "Reopen it later.", "v");
    EXPECT_EQ(built.alert->messageText, "Group name");
    EXPECT_EQ(built.alert->informativeText, "Reopen it later.");
    ASSERT_EQ(built.alert->buttons().size(), 2u);
    EXPECT_EQ(built.alert->buttons()[0].title, "OK");
    EXPECT_EQ(built.alert->buttons()[1].title, "Cancel");
    EXPECT_EQ(built.field->width(), 280);
}

// The prompt opens with the name selected, as a field taking the focus has it: typing replaces the name.
TEST_F(NamePromptTest, TypingReplacesTheNameThePromptOpensWith) {
    platform::appkit::setModalResponder([](Alert& alert) {
        // Each key is sent as a key-down and key-up pair to window 0, with keyCodeOf turning the
        // Qt key into a keyboard keycode.
        for (int key : {Qt::Key_W, Qt::Key_O, Qt::Key_R, Qt::Key_K}) {
            for (auto type : {platform::cg::keyDown, platform::cg::keyUp}) {
                platform::cg::Event e;
                e.type = type;
                e.setIntegerField(platform::cg::fieldKeyboardKeycode, platform::appkit::keyCodeOf(key));
                platform::appkit::deliverEvent(0, e);
            }
        }
        alert.press(0);
    });
    // The events carry no modifier flags, so the typed letters come out lowercase. "Untitled" is
    // fully replaced.
    EXPECT_EQ(ui::NamePrompt::ask("Tab name", std::nullopt, "Untitled"), std::optional<std::string>("work"));
}
