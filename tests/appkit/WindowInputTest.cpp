/*
 * Checks how synthesized window-server pointer, wheel and key events reach the Qt widgets hosted
 * in appkit panels and windows. The fixture puts a RecordingView strip with an "Add" button into a
 * panel at (100, 70). Each test injects events through `click`, `appkit::deliverEvent` or the
 * desk, then compares what RecordingView and FocusLog wrote down, or reads the button's clicks and
 * the window's key and activation state. Server coordinates have their origin at the top left, so
 * strip coordinates are the server point minus (100, 70).
 */
#include "AppkitFixture.h"

#include "platform/appkit/Alert.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/ViewHooks.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Workspace.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace platform;
using appkit::Panel;
using appkit::Rect;

namespace {

// What a view was told of the pointer: the event and its position in the view.
struct Seen {
    // The event's short name; double clicks go only to the text log, never here.
    std::string what;
    // Position in the receiving view's own coordinates; a leave has no position and is stored as
    // (0, 0).
    QPointF at;
    // Exact comparison with no tolerance, so half-point positions must arrive unrounded.
    bool operator==(const Seen& other) const { return what == other.what && at == other.at; }
};

// Googletest finds this by argument-dependent lookup and uses it to print Seen values in failure
// messages.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << seen.what << " (" << seen.at.x() << ", " << seen.at.y() << ")";
}

// A view that writes down the pointer events it gets.
class RecordingView : public QWidget {
public:
    using QWidget::QWidget;
    // Text trace: presses and releases carry the button name, moves carry the rounded x in view
    // coordinates.
    std::vector<std::string> log;
    // Pointer events with exact positions; the half-point test clears it before each event.
    std::vector<Seen> seen;
    // Both wheel deltas are overwritten by every wheel event, so they describe only the latest
    // one.
    QPoint lastWheelPixels;
    QPoint lastWheelAngle;

protected:
    // Records the six pointer event types and accepts them, which keeps Qt from passing them on to
    // the parent widget. Every other event goes to QWidget::event so painting, focus and the like
    // still work.
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            log.push_back("press " + button(static_cast<QMouseEvent*>(e)));
            seen.push_back({"press", static_cast<QMouseEvent*>(e)->position()});
            break;
        case QEvent::MouseButtonRelease:
            log.push_back("release " + button(static_cast<QMouseEvent*>(e)));
            seen.push_back({"release", static_cast<QMouseEvent*>(e)->position()});
            break;
        case QEvent::MouseButtonDblClick:
            log.push_back("double");
            break;
        case QEvent::MouseMove:
            // toPoint rounds, so only whole-point moves give exact numbers here; the Seen entry
            // keeps the fraction.
            log.push_back("move " + std::to_string(static_cast<QMouseEvent*>(e)->position().toPoint().x()));
            seen.push_back({"move", static_cast<QMouseEvent*>(e)->position()});
            break;
        case QEvent::Enter:
            log.push_back("enter");
            seen.push_back({"enter", static_cast<QEnterEvent*>(e)->position()});
            break;
        case QEvent::Leave:
            log.push_back("leave");
            seen.push_back({"leave", {}});
            break;
        case QEvent::Wheel:
            lastWheelPixels = static_cast<QWheelEvent*>(e)->pixelDelta();
            lastWheelAngle = static_cast<QWheelEvent*>(e)->angleDelta();
            log.push_back("wheel");
            seen.push_back({"wheel", static_cast<QWheelEvent*>(e)->position()});
            break;
        default:
            return QWidget::event(e);
        }
        // Accepting the event and returning true marks it handled, so Qt does not propagate a
        // mouse event further up.
        e->accept();
        return true;
    }

private:
    // Only the left, right and middle buttons get names; any other button reads as "other".
    static std::string button(QMouseEvent* e) {
        switch (e->button()) {
        case Qt::LeftButton:
            return "left";
        case Qt::RightButton:
            return "right";
        case Qt::MiddleButton:
            return "middle";
        default:
            return "other";
        }
    }
};

// Writes down the focus changes of the fields it watches (by object name).
class FocusLog : public QObject {
public:
    // Entries read "<objectName> in" or "<objectName> out" in arrival order.
    std::vector<std::string> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            seen.push_back(watched->objectName().toStdString() +
                           (e->type() == QEvent::FocusIn ? " in" : " out"));
        }
        // Returning false lets the focus event carry on to the field, so the field's own focus
        // handling still runs.
        return false;
    }
};

// Coordinates are server points; `clicks` is the click count the event carries, so 2 marks the
// second press of a double click.
cg::Event mouse(cg::EventType type, double x, double y, int clicks = 1) {
    return mouseEvent(type, {x, y}, clicks);
}

cg::Event middle(cg::EventType type, double x, double y) {
    cg::Event e = mouse(type, x, y);
    // Button number 2 turns an other-mouse event into a middle-button one, which RecordingView
    // logs as "middle".
    e.setIntegerField(cg::fieldMouseButtonNumber, 2);
    return e;
}

// A 300 x 30 strip panel at (100, 70) of the window server, with a button at its left end.
class WindowInputTest : public AppkitFixture {
protected:
    // Order matters: the strip becomes the content view before the button is added, and the frame
    // is set before the panel is ordered front, so events land on the final geometry. The button
    // is a Qt child of the strip and is deleted with it.
    void SetUp() override {
        AppkitFixture::SetUp();
        strip_ = std::make_unique<RecordingView>();
        strip = strip_.get();
        panel = std::make_unique<Panel>(Rect{0, 0, 300, 30});
        panel->setContentView(strip_.get());
        button = new QPushButton("Add", strip_.get());
        button->setGeometry(0, 0, 40, 30);
        button->show();
        // For example a click at server (110, 85) lands at strip (10, 15), inside the button's 0
        // to 40 span; (250, 85) lands at (150, 15), on the bare strip.
        panel->setFrame(appkit::toCocoa(Rect{100, 70, 300, 30}));
        panel->orderFrontRegardless();
    }
    void TearDown() override {
        // The panel goes first so that it lets go of the view while the view still exists; the
        // modal alert test may already have reset both, and resetting an empty pointer does
        // nothing.
        panel.reset();
        strip_.reset();
        AppkitFixture::TearDown();
    }

    void click(double x, double y) { ::click(panel->windowNumber(), {x, y}); }

    std::unique_ptr<RecordingView> strip_;
    // Raw pointer for the tests; it dangles once `strip_` is reset.
    RecordingView* strip = nullptr;
    QPushButton* button = nullptr;
    std::unique_ptr<Panel> panel;
};

} // namespace

TEST_F(WindowInputTest, AClickOnAChildButtonOfAPanelPressesIt) {
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    // Strip (10, 15), on the button.
    click(110, 85);
    EXPECT_EQ(clicks, 1);
    // The strip saw no press, only the pointer coming in over its button.
    EXPECT_EQ(strip->log, (std::vector<std::string>{"enter"}));

    // Strip (150, 15), past the button's right end at 40.
    click(250, 85);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(strip->log, (std::vector<std::string>{"enter", "press left", "release left"}));
}

TEST_F(WindowInputTest, AClickThroughPanelNeverSeesThePointer) {
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // With the panel ignoring the mouse, neither the click nor the later move reaches the button
    // or the strip.
    panel->setIgnoresMouseEvents(true);

    click(110, 85);
    appkit::deliverEvent(panel->windowNumber(), mouse(cg::mouseMoved, 250, 85));

    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(strip->log.empty());
}

TEST_F(WindowInputTest, AHitTestHookSendsEveryPressToTheViewExceptOverItsButtons) {
    // A plain child covering strip x 50 to 150; without the hook it would be the deepest widget
    // under a press there.
    auto* cell = new QWidget(strip);
    cell->setGeometry(50, 0, 100, 30);
    cell->show();
    // The hook keeps a press for the button when the deepest widget is one and sends everything
    // else to the strip, so the cell never gets a press.
    appkit::setHitTest(strip, [&](QPointF, QWidget* deepest) -> QWidget* {
        return qobject_cast<QPushButton*>(deepest) ? deepest : strip;
    });
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    // Strip x 60 lies inside the cell, yet the press is logged by the strip.
    click(160, 85); // over the cell: the strip gets it
    click(110, 85); // over the button: the button does

    EXPECT_EQ(strip->log, (std::vector<std::string>{"press left", "release left", "enter"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowInputTest, ADragStaysWithThePressedViewUntilRelease) {
    // With tracking off, moves reach the strip only while a button is held, so both drags are
    // logged and no plain moves are.
    strip->setMouseTracking(false);
    // Press at strip x 100, then a drag to x 160.
    appkit::deliverEvent(panel->windowNumber(), mouse(cg::leftMouseDown, 200, 85));
    appkit::deliverEvent(panel->windowNumber(), mouse(cg::leftMouseDragged, 260, 85));
    // The pointer leaves the panel downwards: still the strip's drag.
    appkit::deliverEvent(0, mouse(cg::leftMouseDragged, 260, 300));
    appkit::deliverEvent(0, mouse(cg::leftMouseUp, 260, 300));

    EXPECT_EQ(strip->log, (std::vector<std::string>{"press left", "move 160", "move 160", "release left"}));
}

// On a display of scale 2 the pointer moves in half points: each event reaches its view at the exact
// position, and a point goes to the view whose squares hold it (39.5 is still the button's, which ends at
// 40).
TEST_F(WindowInputTest, HalfPointPositionsReachTheViewsExactly) {
    // The strip spans server x 100 to 399. The cell sits at strip x 150, which is server x 250.
    // Worked positions: 249.5 gives strip 149.5, just left of the cell; 250.5 gives cell 0.5; the
    // wheel at (299.5, 70.5) gives cell (49.5, 0.5).
    strip->setMouseTracking(true);
    auto* cell = new RecordingView(strip); // squares 150 to 199 of the strip
    cell->setGeometry(150, 0, 50, 30);
    cell->setMouseTracking(true);
    cell->show();
    cg::Event wheel = mouse(cg::scrollWheel, 299.5, 70.5);
    // A line delta on the first axis makes the event a real wheel turn.
    wheel.setIntegerField(cg::fieldScrollWheelDeltaAxis1, 1);
    struct Case {
        cg::Event event;
        std::vector<Seen> strip;
        std::vector<Seen> cell;
    };
    // The last case releases at cell x 50.25, past the cell's width of 50: the pressed cell still
    // gets the release, then a leave.
    const std::vector<Case> cases{
        {mouse(cg::mouseMoved, 249.5, 84.5), {{"enter", {149.5, 14.5}}, {"move", {149.5, 14.5}}}, {}},
        {mouse(cg::mouseMoved, 250.5, 84.5), {}, {{"enter", {0.5, 14.5}}, {"move", {0.5, 14.5}}}},
        {wheel, {}, {{"wheel", {49.5, 0.5}}}},
        {mouse(cg::leftMouseDown, 250.5, 99.5), {}, {{"press", {0.5, 29.5}}}},
        {mouse(cg::leftMouseDragged, 275.25, 90.75), {}, {{"move", {25.25, 20.75}}}},
        {mouse(cg::leftMouseUp, 275.25, 90.75), {}, {{"release", {25.25, 20.75}}}},
        {mouse(cg::leftMouseDown, 299.75, 84.5), {}, {{"press", {49.75, 14.5}}}},
        {mouse(cg::leftMouseUp, 300.25, 84.5), {}, {{"release", {50.25, 14.5}}, {"leave", {}}}},
    };
    // Both logs are cleared before each event, so each expectation covers only that event's
    // effects.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        strip->seen.clear();
        cell->seen.clear();
        appkit::deliverEvent(panel->windowNumber(), cases[i].event);
        EXPECT_EQ(strip->seen, cases[i].strip) << "event " << i;
        EXPECT_EQ(cell->seen, cases[i].cell) << "event " << i;
    }
}

TEST_F(WindowInputTest, ARightPressAsksTheViewForItsMenuButNotQtsReadyMadeWidgets) {
    std::vector<QPoint> requests;
    // With the custom policy, a right press asks the strip for a menu through the signal, in strip
    // coordinates.
    strip->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(strip, &QWidget::customContextMenuRequested, [&](QPoint at) { requests.push_back(at); });
    auto* plain = new QWidget(strip); // has no menu: the strip answers for it
    plain->setGeometry(150, 0, 50, 30);
    plain->setContextMenuPolicy(Qt::NoContextMenu);
    plain->show();
    auto* field = new QLineEdit(strip);
    field->setGeometry(200, 0, 100, 30);
    field->show();

    // 180.5 is strip 80.5, on the strip itself; 260 is strip 160, on the plain child; 350 is strip
    // 250, on the field, where nothing is requested.
    for (double x : {180.5, 260.0, 350.0}) {
        appkit::deliverEvent(panel->windowNumber(), mouse(cg::rightMouseDown, x, 85));
        appkit::deliverEvent(panel->windowNumber(), mouse(cg::rightMouseUp, x, 85));
    }

    EXPECT_EQ(requests, (std::vector<QPoint>{{80, 15}, {160, 15}}));
    // The line edit's own context menu would show up as the active popup.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the field opened no Qt menu";
}

TEST_F(WindowInputTest, ASecondClickIsADoubleClick) {
    appkit::deliverEvent(panel->windowNumber(), mouse(cg::leftMouseDown, 200, 85, 1));
    appkit::deliverEvent(panel->windowNumber(), mouse(cg::leftMouseUp, 200, 85, 1));
    // The click count of 2 on the second press makes Qt send a press followed by a double click.
    appkit::deliverEvent(panel->windowNumber(), mouse(cg::leftMouseDown, 200, 85, 2));

    EXPECT_EQ(strip->log,
              (std::vector<std::string>{"press left", "release left", "enter", "press left", "double"}));
}

TEST_F(WindowInputTest, MovesTrackEnterAndLeaveAndReachTrackingViews) {
    // With tracking on, plain moves reach the strip without a button held.
    strip->setMouseTracking(true);
    appkit::deliverEvent(panel->windowNumber(), mouse(cg::mouseMoved, 200, 85));
    appkit::deliverEvent(panel->windowNumber(), mouse(cg::mouseMoved, 210, 85));
    // Onto the button, then off the panel.
    appkit::deliverEvent(panel->windowNumber(), mouse(cg::mouseMoved, 110, 85));
    // Window number 0 sends a point far outside the panel, which ends in the strip's leave.
    appkit::deliverEvent(0, mouse(cg::mouseMoved, 50, 400));

    EXPECT_EQ(strip->log, (std::vector<std::string>{"enter", "move 100", "move 110", "move 10", "leave"}));
    // Qt's own hover state has also been cleared.
    EXPECT_FALSE(strip->underMouse());
}

TEST_F(WindowInputTest, TheMiddleButtonIsItsOwnButton) {
    appkit::deliverEvent(panel->windowNumber(), middle(cg::otherMouseDown, 200, 85));
    appkit::deliverEvent(panel->windowNumber(), middle(cg::otherMouseUp, 200, 85));

    EXPECT_EQ(strip->log, (std::vector<std::string>{"press middle", "release middle", "enter"}));
}

TEST_F(WindowInputTest, WheelsCarryPreciseOrLineDeltas) {
    cg::Event trackpad = mouse(cg::scrollWheel, 200, 85);
    // The continuous flag makes the point deltas pixel deltas; axis 1 is vertical and axis 2
    // horizontal, so (axis 2, axis 1) gives QPoint(3, -7).
    trackpad.setIntegerField(cg::fieldScrollWheelIsContinuous, 1);
    trackpad.setIntegerField(cg::fieldScrollWheelPointDeltaAxis1, -7);
    trackpad.setIntegerField(cg::fieldScrollWheelPointDeltaAxis2, 3);
    appkit::deliverEvent(panel->windowNumber(), trackpad);
    EXPECT_EQ(strip->lastWheelPixels, QPoint(3, -7));
    EXPECT_TRUE(appkit::hasPreciseScrollingDeltas(strip->lastWheelPixels));

    cg::Event wheel = mouse(cg::scrollWheel, 200, 85);
    // A line delta of 2 with no continuous flag gives no pixel delta and an angle delta of 240,
    // that is 120 per line.
    wheel.setIntegerField(cg::fieldScrollWheelDeltaAxis1, 2);
    appkit::deliverEvent(panel->windowNumber(), wheel);
    EXPECT_EQ(strip->lastWheelPixels, QPoint(0, 0));
    EXPECT_EQ(strip->lastWheelAngle, QPoint(0, 240));
}

TEST_F(WindowInputTest, AFirstClickInAWindowThatIsNotKeyOnlyActsOnViewsThatTakeIt) {
    // With the application that `notes` names active, the new window is not key when it is ordered
    // front.
    desk->activate(notes);
    appkit::Window window(Rect{0, 0, 300, 200});
    RecordingView content;
    window.setContentView(&content);
    // A 300 x 200 content area in a 300 x 228 frame; server (600, 400) lies inside the content.
    window.setFrame(appkit::toCocoa(Rect{500, 300, 300, 228}));
    window.orderFrontRegardless();

    appkit::deliverEvent(window.windowNumber(), mouse(cg::leftMouseDown, 600, 400));
    appkit::deliverEvent(window.windowNumber(), mouse(cg::leftMouseUp, 600, 400));
    // The first click only makes the window key; the content view sees nothing of it.
    EXPECT_TRUE(window.isKeyWindow());
    EXPECT_TRUE(content.log.empty());

    window.orderOut();
    desk->activate(notes);
    // Reset as before, but this time the content view accepts the first mouse, so the very first
    // press reaches it.
    appkit::setAcceptsFirstMouse(&content, true);
    window.orderFrontRegardless();
    appkit::deliverEvent(window.windowNumber(), mouse(cg::leftMouseDown, 600, 400));
    EXPECT_EQ(content.log.back(), "press left");
}

TEST_F(WindowInputTest, KeysGoToTheKeyWindowsFirstResponder) {
    appkit::Window window(Rect{0, 0, 300, 200});
    QWidget content;
    auto* field = new QLineEdit(&content);
    window.setContentView(&content);
    window.makeFirstResponder(field);
    window.makeKeyAndOrderFront();

    for (int k : {Qt::Key_H, Qt::Key_I}) {
        // Key events carry no window (number 0); they go to the key window's first responder,
        // which types "hi".
        appkit::deliverEvent(0, keyEvent(k));
        appkit::deliverEvent(0, keyEvent(k, cg::keyUp));
    }

    EXPECT_EQ(window.firstResponder(), field);
    EXPECT_EQ(field->text(), "hi");
}

TEST_F(WindowInputTest, TheTitleBarsCloseButtonClosesTheWindow) {
    appkit::Window window(Rect{0, 0, 300, 200});
    window.setFrame(appkit::toCocoa(Rect{500, 300, 300, 228}));
    window.makeKeyAndOrderFront();
    bool closed = false;
    window.onWillClose = [&] { closed = true; };

    // Server (515, 314) is (15, 14) from the frame's top-left, in the 28-point band above the
    // 200-point content, where the close button sits.
    appkit::deliverEvent(window.windowNumber(), mouse(cg::leftMouseDown, 515, 314));
    appkit::deliverEvent(window.windowNumber(), mouse(cg::leftMouseUp, 515, 314));

    EXPECT_TRUE(closed);
    EXPECT_FALSE(window.isVisible());
}

// A button that asks a question closes its own panel first: while the alert waits, the main queue runs on (as
// the nested loop of a modal session does) and the panel goes. The click's handling must not touch it
// afterwards.
TEST_F(WindowInputTest, AButtonWhosePanelGoesDuringItsModalAlertEndsTheClickCleanly) {
    int answered = 0;
    QObject::connect(button, &QPushButton::clicked, [&] {
        // The block captures the fixture, not the panel, and resets both members; deleting the
        // strip also deletes the button whose click is still being handled.
        dispatch::async(dispatch::mainQueue(), [this] {
            panel.reset();
            strip_.reset();
        });
        appkit::Alert alert;
        alert.messageText = "Close the strip?";
        alert.addButton("Close");
        // Escape is the Cancel button's key equivalent, so the responder's Escape answers with the
        // second button.
        alert.addButton("Cancel").keyEquivalent = appkit::escapeKeyEquivalent;
        // While the alert waits, the responder first drains the main queue, which runs the
        // teardown above, and only then presses Escape.
        appkit::setModalResponder([this](appkit::Alert&) {
            desk->runUntilIdle();
            appkit::deliverEvent(0, keyEvent(Qt::Key_Escape));
        });
        answered = alert.runModal();
        // Cleared so that no later alert gets answered automatically.
        appkit::setModalResponder(nullptr);
    });

    click(110, 85);
    desk->runUntilIdle();
    EXPECT_EQ(answered, appkit::secondButtonReturn);
    // Getting here at all shows that the click finished without touching the deleted panel or
    // button.
    EXPECT_FALSE(panel);
}

// Another application was clicked after this window was key: a press on the window, on its title bar or
// in its body, makes this application active again, so the keys typed next reach the window's field.
TEST_F(WindowInputTest, APressOnAnOrdinaryWindowMakesThisApplicationActiveAndTheWindowKey) {
    appkit::Window window(Rect{0, 0, 300, 200});
    QWidget content;
    auto* field = new QLineEdit(&content);
    field->setGeometry(20, 20, 200, 22);
    window.setContentView(&content);
    // The frame starts at server (950, 300); the title bar covers y 300 to 328, so (1100, 310)
    // lies in the title bar and (1200, 450) in the body.
    window.setFrame(appkit::toCocoa(Rect{950, 300, 300, 228}));
    window.makeKeyAndOrderFront();
    window.makeFirstResponder(field);
    const auto self = workspace::currentApplication().pid;
    struct Case {
        const char* where;
        appkit::Point at;
    };
    for (const Case& c : {Case{"title bar", {1100, 310}}, Case{"body", {1200, 450}}}) {
        // Each case starts by making the other application frontmost again, and the assert checks
        // that it is.
        desk->mouseDown({500, 500}); // the other application's window
        desk->mouseUp({500, 500});
        desk->runUntilIdle();
        ASSERT_EQ(workspace::frontmostApplication()->pid, notes) << c.where;

        desk->mouseDown(c.at);
        desk->mouseUp(c.at);
        desk->runUntilIdle();
        EXPECT_EQ(workspace::frontmostApplication()->pid, self) << c.where;
        EXPECT_TRUE(window.isKeyWindow()) << c.where;
        // The pressed window also moves to the front of the on-screen order.
        EXPECT_EQ(onScreenOrder().front(), window.windowNumber()) << c.where;

        // Cleared so that each case expects exactly the one typed "a".
        field->clear();
        desk->keyDown(appkit::keyCodeOf(Qt::Key_A));
        desk->keyUp(appkit::keyCodeOf(Qt::Key_A));
        desk->runUntilIdle();
        EXPECT_EQ(field->text(), "a") << c.where;
    }
}

TEST_F(WindowInputTest, APressOnANonActivatingPanelLeavesTheActiveApplicationAlone) {
    desk->activate(notes);
    desk->runUntilIdle();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    // Server (110, 85) is strip (10, 15), on the button of the fixture's panel; the click still
    // counts, but `notes` stays frontmost and the panel does not become key.
    desk->mouseDown({110, 85});
    desk->mouseUp({110, 85});
    desk->runUntilIdle();

    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(workspace::frontmostApplication()->pid, notes);
    EXPECT_FALSE(panel->isKeyWindow());
}

// A click moves the keyboard focus to the field under it, and the field that had it hears that it lost it
// (an item view's cell editor ends its editing then).
TEST_F(WindowInputTest, AClickGivesTheFocusToTheViewUnderItAndTakesItFromTheOther) {
    appkit::Window window(Rect{0, 0, 300, 200});
    QWidget content;
    auto* first = new QLineEdit(&content);
    first->setGeometry(20, 20, 200, 22);
    auto* second = new QLineEdit(&content);
    second->setGeometry(20, 60, 200, 22);
    first->setObjectName("first");
    second->setObjectName("second");
    window.setContentView(&content);
    window.setFrame(appkit::toCocoa(Rect{950, 300, 300, 228}));
    window.makeKeyAndOrderFront();
    window.makeFirstResponder(first);
    // The filter is installed after `first` got the focus, so only the click's focus changes are
    // logged.
    FocusLog log;
    first->installEventFilter(&log);
    second->installEventFilter(&log);

    // Content starts at server y 300 + 28. Content (50, 70) falls inside the second field's rows
    // 60 to 82 and its columns 20 to 220.
    desk->mouseDown({1000, 300 + 28 + 70});
    desk->mouseUp({1000, 300 + 28 + 70});
    desk->runUntilIdle();

    EXPECT_EQ(window.firstResponder(), second);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"first out", "second in"}));
}
