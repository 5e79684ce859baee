/*
 * Tests the hidden edit menu that installEditMenu puts into the main menu, and the single-instance
 * lock. SetUp makes the application, installs the menu and shows a window holding two line edits:
 * the first holds text and the second is empty. press delivers a command-key down and up through
 * the application's event path, so the menu's key equivalents act on the key window's first
 * responder. TearDown removes the main menu before destroying the window and then its content
 * view. The lock tests run in a temporary home: a second acquire is refused, a symbolic link
 * planted at the lock path is replaced, and a directory at the path fails to open.
 */
#include "Corvane/shell/EditMenu.h"
#include "Corvane/shell/InstanceLock.h"
#include "core/store/SavedState.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/MainMenu.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Window.h"
#include "support/DesktopFixture.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>

using namespace corvane;

namespace {

namespace appkit = platform::appkit;
namespace cg = platform::cg;
namespace fs = std::filesystem;

class EditMenu : public test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // The application must exist before the menu is installed and before any widget is made.
        appkit::ensureApplication();
        app::installEditMenu();
        contentView = std::make_unique<QWidget>();
        // The layout and both line edits are parented to the content view, which owns them; first
        // and second are only borrowed pointers.
        auto* layout = new QVBoxLayout(contentView.get());
        first = new QLineEdit("hello there");
        second = new QLineEdit;
        layout->addWidget(first);
        layout->addWidget(second);
        window = std::make_unique<appkit::Window>(Rect{100, 100, 300, 120});
        window->setContentView(contentView.get());
        window->makeKeyAndOrderFront();
    }
    void TearDown() override {
        // Clearing the main menu lets the next test's installEditMenu start from no menu, which
        // the one-item check relies on.
        appkit::setMainMenu(nullptr);
        // The window goes before the content view it shows.
        window.reset();
        contentView.reset();
        DesktopFixture::TearDown();
    }
    // The user presses the key with command (and shift) held.
    void press(int qtKey, bool shift = false) {
        cg::Event event;
        event.type = cg::keyDown;
        // Command is always held, and shift is added only when asked for (command-shift-Z is
        // redo).
        event.flags = cg::flagCommand | (shift ? cg::flagShift : 0);
        event.setIntegerField(cg::fieldKeyboardKeycode, appkit::keyCodeOf(qtKey));
        // The same event is sent twice, changing only its type from down to up.
        appkit::deliverEvent(0, event);
        event.type = cg::keyUp;
        appkit::deliverEvent(0, event);
    }

    // Made once the application exists.
    std::unique_ptr<QWidget> contentView;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    std::unique_ptr<appkit::Window> window;
};

// The main menu has a single untitled item whose submenu lists each action with its key
// equivalent. Redo's shifted key shows as a capital Z.
TEST_F(EditMenu, TheHiddenMenuHoldsTheSevenEditingItems) {
    const auto main = appkit::mainMenu();
    ASSERT_TRUE(main);
    ASSERT_EQ(main->items.size(), 1u);
    EXPECT_EQ(main->items[0].title, "");
    const auto& edit = *main->items[0].submenu;
    std::vector<std::string> shown;
    for (const auto& item : edit.items) {
        shown.push_back(item.title + " " + item.keyEquivalent);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"performClose: w", "undo: z", "redo: Z", "cut: x", "copy: c",
                                               "paste: v", "selectAll: a"}));
}

// Select all and copy run in the first field, then paste, undo, redo, select all and cut in the
// second. This shows the menu follows the first responder when focus moves.
TEST_F(EditMenu, SelectAllCopyAndPasteWorkInATextFieldOfAnOwnWindow) {
    window->makeFirstResponder(first);
    press(Qt::Key_A);
    EXPECT_EQ(first->selectedText(), "hello there");
    press(Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text(), "hello there");

    window->makeFirstResponder(second);
    press(Qt::Key_V);
    EXPECT_EQ(second->text(), "hello there");
    press(Qt::Key_Z);
    EXPECT_EQ(second->text(), "") << "undo";
    press(Qt::Key_Z, true);
    EXPECT_EQ(second->text(), "hello there") << "redo";
    press(Qt::Key_A);
    press(Qt::Key_X);
    EXPECT_EQ(second->text(), "");
}

// Command-W reaches performClose on the key window and hides it.
TEST_F(EditMenu, CommandWClosesTheKeyWindow) {
    ASSERT_TRUE(window->isVisible());
    press(Qt::Key_W);
    EXPECT_FALSE(window->isVisible());
}

class InstanceLock : public ::testing::Test {
protected:
    test::TempHome home;
};

// A symbolic link at the lock path points at a file holding "keep".
TEST_F(InstanceLock, OnlyOneHolderAndAPlantedLinkIsReplaced) {
    fs::create_directories(core::SavedState::directory());
    const auto elsewhere = home.path() / "elsewhere";
    test::writeFile(elsewhere, "keep");
    fs::create_symlink(elsewhere, app::instanceLockPath());

    // held stays alive until the test ends, so the second acquire below finds the lock taken.
    const auto held = app::acquireInstanceLock();
    EXPECT_EQ(held.outcome(), platform::system::FileLock::Outcome::locked);
    // Acquiring replaces the link with a file of its own instead of writing through it, which
    // leaves the target's text unchanged.
    EXPECT_FALSE(fs::is_symlink(app::instanceLockPath()));
    EXPECT_EQ(test::readFile(elsewhere), "keep");

    const auto second = app::acquireInstanceLock();
    EXPECT_EQ(second.outcome(), platform::system::FileLock::Outcome::heldByOther);
}

TEST_F(InstanceLock, ALockFileThatCannotBeOpenedIsAFailureWithTheSystemsWords) {
    // A directory at the lock path cannot be opened as the lock file.
    fs::create_directories(app::instanceLockPath());
    const auto lock = app::acquireInstanceLock();
    EXPECT_EQ(lock.outcome(), platform::system::FileLock::Outcome::openFailed);
    // The failure carries the system's error text, which must be non-empty.
    EXPECT_FALSE(lock.error().empty());
}

} // namespace
