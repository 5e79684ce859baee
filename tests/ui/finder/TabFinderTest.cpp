/*
 * Tests of the tab finder window on the simulated desktop: the fixture brings Notes to the front,
 * then opens a TabFinder over four entries, two from Notes' Group 1 and two from Mail's Group 2,
 * the last without a title. key and type turn Qt keys into the desktop's key codes and drain the
 * loop after each one, so every check sees the finder's reaction. rowPoint and doubleClick hit a
 * listed row through the window's frame. The tests cover filtering, keyboard selection and
 * picking, closing, accessibility labels, and the colours drawn in light and dark appearances,
 * read back from the window's image.
 */
#include "support/DesktopFixture.h"

#include "CorvaneUI/finder/TabFinder.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/WindowHost.h"
#include "platform/workspace/Workspace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace corvane;
using ui::TabFinder;
using ui::TabFinderEntry;

namespace {

// A finder over two groups' tabs, shown while Notes is the front application; keys and clicks come through
// the simulated desktop.
class TabFinderTest : public test::DesktopFixture {
protected:
    static constexpr platform::Pid notes = 501;

    void SetUp() override {
        DesktopFixture::SetUp();
        platform::appkit::ensureApplication();
        // Notes is activated so a test can tell whether closing the finder hands the front back to
        // it.
        desk->addApp({.pid = notes, .bundleID = "com.example.notes", .name = "Notes"});
        desk->activate(notes);
        desk->runUntilIdle();
    }
    void TearDown() override {
        // The finder is destroyed before the desktop fixture tears down.
        finder.reset();
        DesktopFixture::TearDown();
    }

    // The fourth entry has an empty title, which the finder lists as Untitled.
    static std::vector<TabFinderEntry> tabs() {
        return {
            {std::nullopt, "Groceries", "Notes · Group 1", {"Groceries", "Groceries", "Notes"}},
            {std::nullopt, "Recipes", "Notes · Group 1", {"Recipes", "Recipes", "Notes"}},
            {std::nullopt, "Inbox", "Mail · Group 2", {"Inbox", "Inbox", "Mail"}},
            {std::nullopt, "", "Mail · Group 2", {"", "", "Mail"}},
        };
    }
    void open(std::vector<TabFinderEntry> entries = tabs()) {
        finder = std::make_unique<TabFinder>(std::move(entries));
        // picks records the entry index each pick reports, in order.
        finder->onPick = [this](int index) { picks.push_back(index); };
        finder->show();
        desk->runUntilIdle();
    }
    void key(int qtKey) {
        const auto code = platform::appkit::keyCodeOf(qtKey);
        // ASSERT_GE in a void helper returns from this helper only, not from the test, when a key
        // has no code.
        ASSERT_GE(code, 0);
        desk->keyDown(code);
        desk->keyUp(code);
        desk->runUntilIdle();
    }
    // Lower-case letters and spaces, typed into the key window.
    void type(const std::string& text) {
        for (const char c : text) {
            // Qt's letter keys are consecutive, so 'c' becomes Key_A + 2, which is Key_C.
            key(c == ' ' ? Qt::Key_Space : Qt::Key_A + (c - 'a'));
        }
    }
    // The middle of a listed row on the desktop.
    Point rowPoint(int row) const {
        // The cell's centre is mapped from the viewport to the window, then offset by the window's
        // frame on the desktop, so the point lands on the row wherever it is scrolled or laid out.
        auto& table = finder->table();
        const QRect cell = table.visualRect(table.model()->index(row, 0));
        const QPoint local = table.viewport()->mapTo(table.window(), cell.center());
        const Rect frame = finder->window().serverFrame();
        return {frame.minX() + local.x(), frame.minY() + local.y()};
    }
    void doubleClick(Point at) {
        desk->mouseDown(at, 1);
        desk->mouseUp(at, 1);
        // The second press carries click count 2, which turns the pair into a double click rather
        // than two single clicks.
        desk->mouseDown(at, 2);
        desk->mouseUp(at, 2);
        desk->runUntilIdle();
    }
    std::vector<std::string> listedTitles() const {
        std::vector<std::string> titles;
        // shown() holds indices into entries(), so the titles come back in listed order.
        for (const int index : finder->shown()) {
            titles.push_back(finder->entries()[std::size_t(index)].title);
        }
        return titles;
    }
    bool emptyShown() const { return !finder->emptyLabel().isHidden(); }
    platform::Pid front() const { return platform::workspace::frontmostApplication()->pid; }

    std::unique_ptr<TabFinder> finder;
    std::vector<int> picks;
};

} // namespace

TEST_F(TabFinderTest, ShowingPutsTheWindowInFrontWithTheCursorInTheSearchField) {
    open();
    EXPECT_TRUE(finder->window().isVisible());
    EXPECT_TRUE(finder->window().isKeyWindow());
    EXPECT_EQ(finder->window().title(), "Find Tab");
    EXPECT_EQ(finder->window().firstResponder(), &finder->field());
    // While the finder is shown, this application is in front so the finder can take keys.
    EXPECT_EQ(front(), platform::workspace::currentApplication().pid);
    EXPECT_EQ(finder->table().rowCount(), 4);
    EXPECT_EQ(finder->selectedRow(), 0);
    EXPECT_FALSE(emptyShown());
    EXPECT_EQ(finder->field().placeholderText(), "Title or app name");
}

TEST_F(TabFinderTest, TypingNarrowsTheListAndReturnPicksTheEntryByItsIndex) {
    open();
    type("mail");
    EXPECT_EQ(finder->field().text(), "mail");
    // Only the two Mail entries match "mail"; shown() gives their entry indices, not their row
    // numbers.
    EXPECT_EQ(finder->shown(), (std::vector<int>{2, 3}));
    EXPECT_EQ(finder->table().rowCount(), 2);
    EXPECT_EQ(finder->selectedRow(), 0);

    key(Qt::Key_Down);
    key(Qt::Key_Return);
    // Down moves to the second listed row, whose entry index is 3, so onPick gets 3 rather than
    // row 1.
    EXPECT_EQ(picks, std::vector<int>{3});
    EXPECT_TRUE(finder->picked());
    EXPECT_FALSE(finder->window().isVisible());
    EXPECT_EQ(front(), platform::workspace::currentApplication().pid)
        << "a pick leaves the front to the switch";
}

TEST_F(TabFinderTest, TheSearchMatchesEveryTermInAnyTextInAnyOrder) {
    struct Case {
        std::string query;
        std::vector<int> shown;
    };
    // Every term must match, case ignored: "mail in" and "in mail" both keep only Inbox, which has
    // both; "notes inbox" matches nothing because no entry has both; blank queries list
    // everything.
    const std::vector<Case> cases{
        {"", {0, 1, 2, 3}}, {"notes", {0, 1}},    {"REC", {1}},        {"mail in", {2}},
        {"in mail", {2}},   {"  ", {0, 1, 2, 3}}, {"notes inbox", {}}, {"zzz", {}},
    };
    open();
    for (const auto& c : cases) {
        // setText is used instead of typing because type handles only lower-case letters and
        // spaces, and "REC" is upper case.
        finder->field().setText(QString::fromStdString(c.query));
        EXPECT_EQ(finder->shown(), c.shown) << '"' << c.query << '"';
        EXPECT_EQ(finder->table().rowCount(), int(c.shown.size())) << '"' << c.query << '"';
        EXPECT_EQ(emptyShown(), c.shown.empty()) << '"' << c.query << '"';
        // -1 means no selection, which is what an empty list must give.
        EXPECT_EQ(finder->selectedRow(), c.shown.empty() ? -1 : 0) << '"' << c.query << '"';
    }
}

TEST_F(TabFinderTest, AnEmptyResultShowsTheLabelAndClearingListsEveryEntryAgain) {
    open();
    type("zzz");
    EXPECT_TRUE(emptyShown());
    EXPECT_EQ(finder->emptyLabel().text(), "No matching tabs");
    // Down and Return on an empty list must neither pick nor close the window.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_TRUE(picks.empty());
    EXPECT_TRUE(finder->window().isVisible());

    // Three backspaces clear "zzz", so all entries come back in their original order with the
    // first one selected.
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Backspace);
    }
    EXPECT_FALSE(emptyShown());
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Groceries", "Recipes", "Inbox", ""}));
    EXPECT_EQ(finder->selectedRow(), 0);
}

TEST_F(TabFinderTest, WithoutEntriesOnlyTheLabelShowsAndNoKeyPicks) {
    open({});
    EXPECT_TRUE(emptyShown());
    EXPECT_EQ(finder->selectedRow(), -1);
    for (int k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}) {
        key(k);
    }
    EXPECT_EQ(finder->selectedRow(), -1);
    EXPECT_TRUE(picks.empty());
}

TEST_F(TabFinderTest, TheArrowsStayInsideTheList) {
    open();
    key(Qt::Key_Up);
    EXPECT_EQ(finder->selectedRow(), 0);
    // Five downs from row 0 over four rows stop at the last row, 3, without wrapping.
    for (int i = 0; i < 5; ++i) {
        key(Qt::Key_Down);
    }
    EXPECT_EQ(finder->selectedRow(), 3);
    key(Qt::Key_Up);
    EXPECT_EQ(finder->selectedRow(), 2);
}

TEST_F(TabFinderTest, EscapeClosesWithoutPickingAndGivesTheFrontBack) {
    open();
    type("rec");
    key(Qt::Key_Escape);
    EXPECT_FALSE(finder->window().isVisible());
    EXPECT_TRUE(picks.empty());
    EXPECT_FALSE(finder->picked());
    // Unlike a pick, a cancel returns the front to the application that had it before.
    EXPECT_EQ(front(), notes);
}

TEST_F(TabFinderTest, TheCloseButtonAlsoGivesTheFrontBack) {
    open();
    const Rect frame = finder->window().serverFrame();
    // closeButtonRect is in window coordinates, so it is offset by the window frame, as in
    // rowPoint.
    const QPoint button = finder->window().host()->closeButtonRect().center();
    const Point at{frame.minX() + button.x(), frame.minY() + button.y()};
    desk->mouseDown(at);
    desk->mouseUp(at);
    desk->runUntilIdle();
    EXPECT_FALSE(finder->window().isVisible());
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(front(), notes);
}

TEST_F(TabFinderTest, ADoubleClickPicksTheRow) {
    open();
    type("notes");
    // With "notes" only entries 0 and 1 are listed, so row 1 is entry 1.
    doubleClick(rowPoint(1));
    EXPECT_EQ(picks, std::vector<int>{1});
    EXPECT_FALSE(finder->window().isVisible());
}

TEST_F(TabFinderTest, AnUntitledEntryIsListedAsUntitledAndLabelledWithItsDetail) {
    open();
    auto* cell = finder->table().cellWidget(3, 0);
    ASSERT_TRUE(cell);
    const auto* element = platform::appkit::accessibility(cell);
    ASSERT_TRUE(element);
    // The label joins the shown title and the detail with a comma; with an empty detail, as in the
    // second finder, it is the title alone.
    EXPECT_EQ(element->label, "Untitled, Mail · Group 2");
    const auto labels = cell->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first()->text(), "Untitled");

    // Opening again replaces the first finder.
    open({{std::nullopt, "Inbox", "", {"Inbox"}}});
    EXPECT_EQ(platform::appkit::accessibility(finder->table().cellWidget(0, 0))->label, "Inbox");
}

namespace {

// The colour the window shows at a point of the view (in points, inside the view).
QColor shownAt(const TabFinder& finder, const QWidget& view, QPoint at) {
    const QPoint inWindow = view.mapTo(view.window(), at);
    const QImage& image = finder.window().image();
    const double scale = image.devicePixelRatio();
    // The point is scaled to the image's device pixels; at ratio 2, window point (10, 4) reads
    // pixel (20, 8).
    return image.pixelColor(int(inWindow.x() * scale), int(inWindow.y() * scale));
}

// The lightest colour the view shows: its text on its background.
double lightestShown(const TabFinder& finder, const QWidget& view) {
    // Starts at 0, the lightness of black, and takes the maximum over every point of the view.
    double lightest = 0;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            lightest = std::max(lightest, double(shownAt(finder, view, {x, y}).lightnessF()));
        }
    }
    return lightest;
}

} // namespace

TEST_F(TabFinderTest, InDarkModeTheFieldAndTheTitlesAreDrawnInDarkColoursAndFollowASwitchBack) {
    // The appearance is set before opening, so the finder is built dark.
    desk->setDarkAppearance(true);
    desk->runUntilIdle();
    open();
    finder->window().display();
    const auto* title = finder->table().cellWidget(0, 0)->findChild<QLabel*>();
    ASSERT_TRUE(title);
    ASSERT_EQ(title->text(), "Groceries");
    // The point sampled is 12 points from the field's right end at mid height, away from text,
    // which starts at the left.
    EXPECT_LT(shownAt(*finder, finder->field(), {finder->field().width() - 12, finder->field().height() / 2})
                  .lightnessF(),
              0.3)
        << "the search field is dark";
    EXPECT_GT(lightestShown(*finder, *title), 0.7) << "the title is light on the dark list";

    // The appearance switches back without reopening, so this checks that the open finder follows
    // the change.
    desk->setDarkAppearance(false);
    desk->runUntilIdle();
    finder->window().display();
    EXPECT_GT(shownAt(*finder, finder->field(), {finder->field().width() - 12, finder->field().height() / 2})
                  .lightnessF(),
              0.9);
    EXPECT_EQ(finder->selectedRow(), 0) << "the selection stays through the switch";
}

namespace {

// The contrast of two colours as the accessibility guidelines measure it (1 to 21).
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            // Each channel is linearised with the sRGB curve before the weighted sum gives
            // relative luminance.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    // The 0.05 offsets keep the ratio finite: equal colours give 1, and white against black gives
    // 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The strongest contrast between the view's text and the background it shows at its right end.
double textContrast(const TabFinder& finder, const QWidget& view) {
    // The background is read 2 points inside the label's right end at mid height, and every point
    // of the label is compared with it.
    const QColor background = shownAt(finder, view, {view.width() - 2, view.height() / 2});
    // Starts at 1, a colour's contrast with itself, so a label that shows only its background
    // yields 1.
    double strongest = 1;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            strongest = std::max(strongest, contrast(shownAt(finder, view, {x, y}), background));
        }
    }
    return strongest;
}

} // namespace

// The selected row is filled with the accent colour: its title and its detail line (the application and
// group) read on it in both appearances; the detail's grey was lost on the blue of the light appearance.
TEST_F(TabFinderTest, TheSelectedRowsTitleAndDetailReadOnTheSelectionInBothAppearances) {
    // The appearance is set before each opening so the rows are built in it, and it is reset to
    // light at the end for later tests.
    for (const bool dark : {false, true}) {
        desk->setDarkAppearance(dark);
        desk->runUntilIdle();
        open();
        // Down selects row 1, so row 0 is checked unselected and row 1 selected.
        key(Qt::Key_Down);
        // The rows made before the last are let go of when the main loop turns, which these tests have none
        // of.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finder->window().display();
        ASSERT_EQ(finder->selectedRow(), 1);
        for (const int row : {0, 1}) {
            auto* cell = finder->table().cellWidget(row, 0);
            ASSERT_TRUE(cell);
            const auto labels = cell->findChildren<QLabel*>();
            // Each row has exactly two labels: the title and the detail line.
            ASSERT_EQ(labels.size(), 2);
            for (auto* label : labels) {
                // The guidelines' least contrast for large text; white on the dark appearance's accent, as
                // drawn here, barely exceeds it.
                EXPECT_GE(textContrast(*finder, *label), 3.0)
                    << (dark ? "dark" : "light") << ", row " << row << ": " << label->text().toStdString();
            }
        }
        // Released before the next pass opens a new finder.
        finder.reset();
    }
    desk->setDarkAppearance(false);
    desk->runUntilIdle();
}
