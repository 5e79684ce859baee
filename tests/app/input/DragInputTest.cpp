/*
 * Drives DragInput over a simulated desktop, with the drag tap on its own thread and window lists
 * taken from a Shared that is given the app's own pid. Each action that reaches the main queue is
 * written as text, such as "preview window <id> <rect>" or "group <id> onto group <key> <rect>".
 * taken() drains the queue before handing those lines back. The cases cover hold timing for
 * previews, presses that must be ignored, a required modifier, sample throttling, a missed
 * mouse-up, and stopping and starting again.
 */
#include "Corvane/input/DragInput.h"

#include "Corvane/input/Shared.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/cg/OwnWindows.h"
#include "support/DesktopFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;
namespace cg = platform::cg;

namespace {

constexpr platform::Pid ownPID = 100;
constexpr platform::Pid notes = 501;
constexpr platform::Pid mail = 502;

// Any target that is not a window is read as a group.
std::string describe(const core::DropTarget& target) {
    if (const auto* w = std::get_if<core::DropTarget::Window>(&target.value)) {
        return "window " + std::to_string(w->id);
    }
    return "group " + std::to_string(std::get<core::DropTarget::Group>(target.value).key);
}

// A preview names its target, a group names the dragged window and where it goes, and anything
// else is written as a hide. The rect follows when one is given.
std::string describe(const core::DragAction& action, const std::optional<corvane::Rect>& rect) {
    std::ostringstream out;
    if (const auto* p = std::get_if<core::DragAction::Preview>(&action.value)) {
        out << "preview " << describe(p->target);
    } else if (const auto* g = std::get_if<core::DragAction::Group>(&action.value)) {
        out << "group " << g->dragged << " onto " << describe(g->onto);
    } else {
        out << "hide";
    }
    if (rect) {
        out << " " << *rect;
    }
    return out.str();
}

// A user drags windows around a desktop with Notes on the left and Mail on the right; the drag input runs
// on its real tap thread and the drag queue, the actions are written down as the main queue gets them.
class DragInputTest : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        desk->addApp({.pid = mail, .bundleID = "com.example.mail", .name = "Mail"});
        // Notes spans x 100 to 600 and Mail x 700 to 1300, so a pointer at (800, 300) lies over
        // Mail.
        mailWindow = desk->addWindow(mail, {.frame = {700, 100, 600, 500}, .title = "Inbox"});
        notesWindow = desk->addWindow(notes, {.frame = {100, 100, 500, 400}, .title = "Groceries"});
        desk->runUntilIdle();

        DragInput::Sources sources;
        // Each request for the window list bumps windowLists. The tests use this count to tell
        // whether a drag sample was processed.
        sources.windows = [this] {
            ++windowLists;
            return shared->screenWindows(ownPID);
        };
        sources.windowAt = [this](corvane::Point p) { return shared->windowAt(p, ownPID); };
        // Frames are read back from the window server; a window that has gone gives nullopt.
        sources.frame = [](std::uint32_t id) -> std::optional<corvane::Rect> {
            if (auto info = core::windowInfo(id)) {
                return info->rect;
            }
            return std::nullopt;
        };
        input = DragInput::make(
            sources,
            [this](const core::DragAction& a, const std::optional<corvane::Rect>& r) {
                actions.push_back(describe(a, r));
            },
            ownPID);
        ASSERT_TRUE(input->tap().start());
    }

    void TearDown() override {
        input.reset();
        DesktopFixture::TearDown();
    }

    // Draining the main queue first lets actions posted from the drag queue arrive before the list
    // is handed back and emptied.
    std::vector<std::string> taken() {
        desk->runUntilIdle();
        return std::exchange(actions, {});
    }

    // Presses Notes' title bar and drags it so that the pointer rests over Mail.
    void dragNotesOverMail() {
        // The press at (200, 110) is in the title bar, so dragging to (800, 300) moves Notes by
        // (600, 190), from (100, 100) to (700, 290).
        desk->mouseDown({200, 110});
        desk->advance(30ms);
        desk->mouseDrag({800, 300});
        desk->runUntilIdle();
    }

    std::string rectText(const corvane::Rect& r) {
        std::ostringstream out;
        out << r;
        return out.str();
    }

    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::shared_ptr<DragInput> input;
    std::uint32_t notesWindow = 0, mailWindow = 0;
    std::vector<std::string> actions;
    std::atomic<int> windowLists{0};
};

using Actions = std::vector<std::string>;

} // namespace

TEST_F(DragInputTest, AWindowHeldOverAnotherIsPreviewedAndGroupedOnRelease) {
    dragNotesOverMail();
    EXPECT_EQ(desk->window(notesWindow).frame, corvane::Rect(700, 290, 500, 400)) << "the title bar drags it";
    // The preview needs the pointer to rest. 300 ms after the move is too short, and 450 ms is
    // enough.
    desk->advance(300ms);
    EXPECT_TRUE(taken().empty()) << "not held long enough";

    desk->advance(150ms);
    EXPECT_EQ(taken(),
              Actions{"preview window " + std::to_string(mailWindow) + " " + rectText({700, 100, 600, 500})});

    // The release hides the preview before grouping, and it carries the frame Notes had before the
    // press.
    desk->mouseUp({800, 300});
    EXPECT_EQ(taken(),
              (Actions{"hide", "group " + std::to_string(notesWindow) + " onto window " +
                                   std::to_string(mailWindow) + " " + rectText({100, 100, 500, 400})}))
        << "the dragged window's frame from before the drag goes with the group";
}

TEST_F(DragInputTest, PressesThatDragNothing) {
    // The dialog's subrole makes it ungroupable. The strip is a window the app makes itself,
    // ordered above the others.
    const auto dialog = desk->addWindow(notes, {.frame = {100, 650, 400, 200}, .subrole = "AXDialog"});
    const auto strip = cg::createWindow(cg::normalWindowLevel, {700, 70, 600, 30});
    cg::orderWindow(strip, cg::WindowOrder::above, cg::nullWindow);
    desk->runUntilIdle();
    // Publishing Mail and the strip under key 1 marks both as grouped.
    shared->publishGroups({{mailWindow, 1}, {strip, 1}});

    const struct {
        const char* what;
        corvane::Point press;
    } cases[] = {
        {"a window already in a group", {800, 110}},
        {"a window that cannot be grouped", {200, 660}},
        {"a strip panel of the application", {800, 80}},
        {"the desktop", {650, 50}},
    };
    // Each press is dragged 300 right and 200 down, with shift set and held for a second before
    // release. Not even one window list may be asked for, which shows the press was dropped before
    // any tracking.
    for (const auto& c : cases) {
        windowLists = 0;
        desk->mouseDown(c.press);
        desk->advance(30ms);
        desk->mouseDrag({c.press.x + 300, c.press.y + 200});
        desk->setFlags(cg::flagShift);
        desk->advance(1s);
        desk->setFlags(0);
        desk->mouseUp({c.press.x + 300, c.press.y + 200});
        EXPECT_TRUE(taken().empty()) << c.what;
        EXPECT_EQ(windowLists.load(), 0) << c.what << ": drags and flags were ignored";
    }
    (void)dialog;
}

TEST_F(DragInputTest, AWindowThatDoesNotMoveOrChangesSizeFindsNoTarget) {
    // Pressed inside its content: the pointer moves, the window does not.
    desk->mouseDown({200, 300});
    desk->advance(30ms);
    desk->mouseDrag({800, 300});
    desk->advance(1s);
    desk->mouseUp({800, 300});
    EXPECT_TRUE(taken().empty());
    EXPECT_GT(windowLists.load(), 0) << "the press was tracked";

    // Dragged by an edge: the origin moves, and the size with it.
    desk->mouseDown({200, 300});
    desk->advance(30ms);
    // Origin and width change together before the pointer moves, as they do when an edge is
    // dragged.
    desk->setFrameByApp(notesWindow, {90, 100, 510, 400});
    desk->mouseDrag({800, 300});
    desk->advance(1s);
    desk->mouseUp({800, 300});
    EXPECT_TRUE(taken().empty());
}

TEST_F(DragInputTest, TheRequiredModifierCountsAtOnceWithoutMovingThePointer) {
    // The 0.4 is in seconds: 350 ms of holding gives nothing, and 425 ms gives the preview.
    input->configure(core::Modifier::shift, 0.4);
    dragNotesOverMail();
    desk->advance(1s);
    EXPECT_TRUE(taken().empty()) << "shift is required";

    // The hold runs from the key press on, with the pointer at rest; the release counts at once.
    desk->setFlags(cg::flagShift);
    desk->advance(350ms);
    EXPECT_TRUE(taken().empty());
    desk->advance(75ms);
    EXPECT_EQ(taken(),
              Actions{"preview window " + std::to_string(mailWindow) + " " + rectText({700, 100, 600, 500})});
    // Letting go of shift hides the preview at once, and the later mouse-up then has nothing to
    // group.
    desk->setFlags(0);
    EXPECT_EQ(taken(), Actions{"hide"});
    desk->mouseUp({800, 300});
    EXPECT_TRUE(taken().empty()) << "no preview: the release groups nothing";
}

TEST_F(DragInputTest, SamplesGoOutAtMostEveryTwentyFiveMilliseconds) {
    // The first sample is processed at once. One sent 10 ms later is held and sent by the timer at
    // the 25 ms mark. Ticks with no new sample ask for no list.
    desk->mouseDown({200, 110});
    desk->advance(30ms);
    desk->mouseDrag({300, 200});
    desk->runUntilIdle();
    EXPECT_EQ(windowLists.load(), 1);
    desk->advance(10ms);
    desk->mouseDrag({310, 210});
    desk->runUntilIdle();
    EXPECT_EQ(windowLists.load(), 1) << "too early: kept for the next tick";
    desk->advance(15ms);
    EXPECT_EQ(windowLists.load(), 2) << "the timer sent it";
    desk->advance(100ms);
    EXPECT_EQ(windowLists.load(), 2) << "ticks without a new sample ask for no list";
    desk->mouseUp({310, 210});
}

TEST_F(DragInputTest, AMouseUpTheTapNeverSawStillGroups) {
    dragNotesOverMail();
    desk->advance(500ms);
    ASSERT_EQ(taken().size(), 1u);
    // The tap is stopped, so the mouse-up event is never seen. After a 25 ms tick the release is
    // still taken and gives the same hide and group.
    input->tap().stop();
    desk->mouseUp({800, 300});
    desk->advance(25ms);
    EXPECT_EQ(taken(),
              (Actions{"hide", "group " + std::to_string(notesWindow) + " onto window " +
                                   std::to_string(mailWindow) + " " + rectText({100, 100, 500, 400})}));
}

TEST_F(DragInputTest, AGroupIsPreviewedOverAllItsWindows) {
    const auto strip = cg::createWindow(cg::normalWindowLevel, {700, 70, 600, 30});
    cg::orderWindow(strip, cg::WindowOrder::above, cg::nullWindow);
    desk->runUntilIdle();
    shared->publishGroups({{mailWindow, 3}, {strip, 3}});

    dragNotesOverMail();
    desk->advance(500ms);
    // The group preview covers all its windows: the strip (700, 70, 600 x 30) and Mail (700, 100,
    // 600 x 500) join to (700, 70, 600 x 530).
    EXPECT_EQ(taken(), Actions{"preview group 3 " + rectText({700, 70, 600, 530})});
    desk->mouseUp({800, 300});
    EXPECT_EQ(taken(), (Actions{"hide", "group " + std::to_string(notesWindow) + " onto group 3 " +
                                            rectText({100, 100, 500, 400})}));
}

TEST_F(DragInputTest, StoppingHidesAnOpenPreviewAndStartingAgainWorks) {
    dragNotesOverMail();
    desk->advance(500ms);
    ASSERT_EQ(taken().size(), 1u);
    // stop hides the open preview and drops the drag, so the mouse-up after it groups nothing.
    input->stop();
    EXPECT_EQ(taken(), Actions{"hide"});
    desk->mouseUp({800, 300});
    EXPECT_TRUE(taken().empty());

    ASSERT_TRUE(input->tap().start());
    // The earlier drag left Notes at (700, 290), where the press at (200, 110) would miss its
    // title bar. Putting it back lets the same drag work again.
    desk->setFrameByApp(notesWindow, {100, 100, 500, 400});
    dragNotesOverMail();
    desk->advance(500ms);
    EXPECT_EQ(taken().size(), 1u);
    desk->mouseUp({800, 300});
    EXPECT_EQ(taken().size(), 2u);
}
