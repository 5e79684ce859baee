/*
 * Tests appkit Alert in several modes. Modal runs are answered through a modal responder that is
 * called while the alert is open. Sheets are attached to a window, non-modal alerts run button
 * actions, and the simulated desktop sees the open alert's buttons. Drawing checks cover layout
 * fitting, label colour, the missing title bar band, the accent-coloured default button and title
 * padding in several languages, all read back through the fixture's pixel helper. TearDown clears
 * the modal responder so it cannot run in the next test.
 */
#include "AppkitFixture.h"

#include "platform/appkit/Alert.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/SystemColor.h"
#include "platform/appkit/TextLanguage.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

using namespace platform;
using appkit::Alert;

namespace {

class AlertTest : public AppkitFixture {
protected:
    void TearDown() override {
        appkit::setModalResponder(nullptr);
        AppkitFixture::TearDown();
    }

    // Delivers a mouse down and up at the centre of the button's frame in the alert's window. If
    // the button has no frame, the ASSERT leaves only this helper.
    static void clickButton(Alert& alert, std::size_t button) {
        const auto frame = alert.buttonFrame(button);
        ASSERT_TRUE(frame);
        click(alert.window().windowNumber(), {frame->midX(), frame->midY()});
    }
};

} // namespace

TEST_F(AlertTest, AModalPromptIsAnsweredWithItsFieldFocusedAndReturnPressesTheFirstButton) {
    Alert alert;
    alert.messageText = "Tab name (leave empty for the window title)";
    alert.addButton("OK");
    alert.addButton("Cancel");
    QLineEdit field("Groceries");
    alert.accessoryView = &field;
    alert.layout();
    alert.setInitialFirstResponder(&field);
    bool focusedWhenShown = false;
    // The responder runs while runModal is blocked, so it can inspect the open alert, type into
    // the focused field and end the run with Return.
    appkit::setModalResponder([&](Alert& open) {
        focusedWhenShown = open.window().firstResponder() == &field;
        EXPECT_EQ(appkit::openAlerts(), std::vector<Alert*>{&alert});
        field.setText("");
        // The cleared field receives the four key events as first responder and ends up holding
        // "list".
        for (int k : {Qt::Key_L, Qt::Key_I, Qt::Key_S, Qt::Key_T}) {
            appkit::deliverEvent(0, keyEvent(k));
        }
        appkit::deliverEvent(0, keyEvent(Qt::Key_Return));
    });

    // Return answers with the first button added.
    EXPECT_EQ(alert.runModal(), appkit::firstButtonReturn);
    EXPECT_TRUE(focusedWhenShown);
    EXPECT_EQ(field.text(), "list");
    EXPECT_FALSE(alert.isShown());
    EXPECT_TRUE(appkit::openAlerts().empty());
}

TEST_F(AlertTest, EscapePressesCancelAndAClickPressesTheButtonUnderIt) {
    Alert alert;
    alert.messageText = "Move to the Applications folder?";
    alert.addButton("Move");
    alert.addButton("Cancel");
    // Escape answers with the second button, the one titled "Cancel".
    appkit::setModalResponder([](Alert&) { appkit::deliverEvent(0, keyEvent(Qt::Key_Escape)); });
    EXPECT_EQ(alert.runModal(), appkit::secondButtonReturn);

    // The same alert can be run again; this time a click on button 0 answers it.
    appkit::setModalResponder([](Alert& open) { clickButton(open, 0); });
    EXPECT_EQ(alert.runModal(), appkit::firstButtonReturn);
}

TEST_F(AlertTest, AModalAlertNobodyAnswersOnVirtualTimeEndsWithItsCancelButton) {
    Alert alert;
    alert.addButton("Install");
    alert.addButton("Later");
    // No responder is set, and "Later" carries the escape key equivalent, so the unanswered run on
    // virtual time ends with that button.
    alert.buttons()[1].keyEquivalent = appkit::escapeKeyEquivalent;

    EXPECT_EQ(alert.runModal(), appkit::secondButtonReturn);
}

TEST_F(AlertTest, ASheetHangsFromItsWindowAndReportsTheButtonToItsCompletion) {
    appkit::Window settings(appkit::Rect{200, 200, 600, 400});
    settings.makeKeyAndOrderFront();
    Alert alert;
    alert.messageText = "Import failed";
    alert.addButton("OK");
    std::optional<appkit::ModalResponse> answer;

    // As a sheet, the alert is the frontmost on-screen window and horizontally centred on
    // settings, and the completion is not called until a button is pressed.
    alert.beginSheetModal(settings, [&](appkit::ModalResponse r) { answer = r; });
    EXPECT_TRUE(alert.isSheet());
    EXPECT_EQ(onScreenOrder().front(), alert.window().windowNumber());
    EXPECT_DOUBLE_EQ(alert.window().serverFrame().midX(), settings.serverFrame().midX());
    EXPECT_FALSE(answer);

    EXPECT_TRUE(alert.press(0));
    EXPECT_EQ(answer, appkit::firstButtonReturn);
    EXPECT_FALSE(alert.isShown());
}

TEST_F(AlertTest, ANonModalAlertRunsButtonActionsAndClosesOnAButtonWithout) {
    Alert alert;
    alert.messageText = "A new version is available";
    int installs = 0;
    // addButton returns the new button, so its action can be set in the same statement.
    alert.addButton("Install").action = [&] { ++installs; };
    alert.addButton("Dismiss");
    alert.layout();
    alert.window().center();
    alert.window().makeKeyAndOrderFront();

    // A button with an action runs it and leaves the alert open, while a button without one closes
    // it. After closing, press returns false, as it does for an index past the last button.
    EXPECT_TRUE(alert.press(0));
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(alert.isShown());
    EXPECT_TRUE(alert.press(1));
    EXPECT_FALSE(alert.isShown());
    EXPECT_FALSE(alert.press(1));
    EXPECT_FALSE(alert.press(7));
}

TEST_F(AlertTest, TheDesktopSeesAnOpenAlertsButtonsAndAClickThereAnswersIt) {
    Alert alert;
    alert.messageText = "Send a problem report?";
    int sends = 0;
    alert.addButton("Send").action = [&] { ++sends; };
    alert.addButton("Cancel");
    alert.layout();
    alert.window().center();
    alert.window().makeKeyAndOrderFront();
    appkit::activate();
    desk->runUntilIdle();

    // The desktop's description of the alert window lists each button's title and frame, and a
    // desktop mouse click at that frame's centre reaches Send.
    const auto description = desk->windowDescription(alert.window().windowNumber());
    const auto* buttons = description.asDictionary()->at("buttons").asArray();
    ASSERT_EQ(buttons->size(), 2u);
    EXPECT_EQ(buttons->at(0).asDictionary()->at("title").asString(), "Send");
    const auto frame = buttons->at(0).asDictionary()->at("frame").asRect();
    ASSERT_TRUE(frame);
    desk->mouseDown({frame->midX(), frame->midY()});
    desk->mouseUp({frame->midX(), frame->midY()});
    desk->runUntilIdle();
    EXPECT_EQ(sends, 1);
}

TEST_F(AlertTest, ALongInformativeTextMakesTheAlertTallEnoughForEveryLine) {
    Alert alert;
    alert.messageText = "Corvane konnte nicht bewegt werden";
    std::string info;
    for (int i = 0; i < 12; ++i) {
        info += "Möglicherweise darfst du den Ordner „Programme“ nicht ändern. ";
    }
    alert.informativeText = info;
    alert.addButton("In den Ordner „Programme“ bewegen");
    alert.addButton("Später");
    alert.layout();
    auto* content = alert.window().contentView();
    ASSERT_TRUE(content);
    // Activating the layout applies geometry right away, so sizes can be checked without showing
    // the window.
    content->layout()->activate();
    for (auto* label : content->findChildren<QLabel*>()) {
        // A wrapped label must be at least as tall as its text needs at its width, and every label
        // must lie inside the content view.
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
        EXPECT_TRUE(content->rect().contains(label->geometry())) << label->text().toStdString();
    }
    for (auto* button : content->findChildren<QPushButton*>()) {
        EXPECT_GE(button->width(), button->sizeHint().width()) << "a button shows its whole title";
        // A button's position is relative to its own parent, so its origin is mapped into content
        // coordinates before the containment test.
        EXPECT_TRUE(content->rect().contains(QRect(button->mapTo(content, QPoint()), button->size())));
    }
}

TEST_F(AlertTest, TheTextsTakeTheLabelColourOfTheAppearance) {
    Alert alert;
    alert.messageText = "Couldn’t Move Corvane";
    alert.informativeText = "You can keep using it until then.";
    alert.layout();
    // Each label with text is compared with the label system colour resolved for the appearance
    // just set.
    for (const auto look : {appkit::Appearance::darkAqua, appkit::Appearance::aqua}) {
        alert.window().setAppearance(look);
        const QColor expected = appkit::systemColor(appkit::SystemColor::label).resolved(look);
        for (auto* label : alert.window().contentView()->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                EXPECT_EQ(label->palette().color(QPalette::WindowText), expected)
                    << label->text().toStdString();
            }
        }
    }
}

TEST_F(AlertTest, AnAlertHasNoEmptyTitleBarAboveItsMessage) {
    Alert alert;
    alert.messageText = "Corvane quit unexpectedly";
    alert.informativeText = "Send a report?";
    alert.addButton("Send");
    alert.addButton("Don’t Send");
    alert.layout();
    alert.window().setAppearance(appkit::Appearance::darkAqua);
    alert.show();
    alert.window().display();
    EXPECT_EQ(alert.window().title(), "Corvane quit unexpectedly") << "named in the window list";
    QLabel* message = nullptr;
    for (auto* label : alert.window().contentView()->findChildren<QLabel*>()) {
        if (label->text() == "Corvane quit unexpectedly") {
            message = label;
        }
    }
    ASSERT_TRUE(message);
    // The message's top, in window coordinates, lies within the height a title bar would take.
    EXPECT_LT(message->mapTo(message->window(), QPoint()).y(), appkit::titleBarHeight)
        << "the message starts where a title bar would be";
    // No band and no separator line: the top edge shows the alert's own background right across.
    const QColor background =
        appkit::systemColor(appkit::SystemColor::windowBackground).resolved(appkit::Appearance::darkAqua);
    // Samples a column 6 points in from the right edge, from y = 1 to titleBarHeight + 1. Every
    // pixel must equal the dark window background.
    for (double y = 1; y < appkit::titleBarHeight + 2; ++y) {
        EXPECT_EQ(pixel(alert.window(), alert.window().frame().width() - 6, y), background) << y;
    }
}

TEST_F(AlertTest, TheButtonReturnPressesIsDrawnInTheAccentColour) {
    for (const auto look : {appkit::Appearance::aqua, appkit::Appearance::darkAqua}) {
        Alert alert;
        alert.messageText = "Move to the Applications folder?";
        alert.addButton("Move");
        alert.addButton("Later");
        alert.layout();
        alert.window().setAppearance(look);
        alert.show();
        alert.window().display();
        const QColor accent = appkit::systemColor(appkit::SystemColor::accent).resolved(look);
        // Samples 6 points right of the button's left edge at its vertical middle. Button frames
        // are in screen coordinates, so the window origin is subtracted to get image coordinates.
        const auto inside = [&](std::size_t button) {
            const auto frame = alert.buttonFrame(button);
            const auto window = alert.window().serverFrame();
            // Left of the title, halfway down.
            return pixel(alert.window(), frame->minX() - window.minX() + 6, frame->midY() - window.minY());
        };
        // Sums the absolute channel differences, from 0 for equal colours up to 765. Under 60
        // counts as the accent, and over 200 as clearly not it.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        EXPECT_LT(distance(inside(0), accent), 60) << "the default button";
        EXPECT_GT(distance(inside(1), accent), 200) << "the other one";
    }
}

// A button's title keeps room at both ends, whatever its length: a long title (the move offer's, Japanese
// widest) made the button no wider than the title itself, its first and last letters on the edges.
TEST_F(AlertTest, AButtonsTitleKeepsRoomAtBothEndsInEveryLanguage) {
    const struct {
        const char* language;
        const char* move;
        const char* later;
    } cases[] = {
        {"en", "Move to Applications Folder", "Later"},
        {"de", "In den Ordner „Programme“ bewegen", "Später"},
        {"ja", "“アプリケーション”フォルダに移動", "後で"},
    };
    for (const auto& c : cases) {
        // The language is set before the alert is built and is reset to empty after the loop, so
        // later tests do not inherit it.
        appkit::setTextLanguage(c.language);
        Alert alert;
        alert.messageText = "Corvane";
        alert.addButton(c.move);
        alert.addButton(c.later);
        alert.layout();
        alert.show();
        alert.window().display();
        const QColor accent =
            appkit::systemColor(appkit::SystemColor::accent).resolved(appkit::Appearance::aqua);
        const auto frame = *alert.buttonFrame(0);
        const auto window = alert.window().serverFrame();
        // The default button's title is the only thing drawn on its accent fill: the columns from either
        // edge to the first letter, on the rows the letters cross.
        double left = frame.width();
        double right = frame.width();
        // Nine rows, from 4 points above the middle to 4 below, where the letters cross.
        for (double y = frame.midY() - 4; y <= frame.midY() + 4; ++y) {
            // x runs from 1 to width − 2, leaving out the edge columns.
            for (double x = 1; x < frame.width() - 1; ++x) {
                const QColor seen =
                    pixel(alert.window(), frame.minX() - window.minX() + x, y - window.minY());
                if (std::abs(seen.red() - accent.red()) + std::abs(seen.green() - accent.green()) +
                        std::abs(seen.blue() - accent.blue()) >
                    120) {
                    left = std::min(left, x);
                    right = std::min(right, frame.width() - x);
                }
            }
        }
        EXPECT_GE(left, 8) << c.language << ": the title starts " << left << " points inside the button";
        EXPECT_GE(right, 8) << c.language << ": the title ends " << right << " points inside the button";
        alert.window().close();
    }
    appkit::setTextLanguage("");
}
