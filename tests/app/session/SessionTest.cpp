/*
 * Exercises Session, which saves released tab groups to the session file and, on a later run,
 * rebuilds them by matching live windows against titles stored only as salted hashes. The fixture
 * wires each session to its engine: engine save requests reach save only while the session's
 * writing flag is set, and window-gone events reach noteGone. Both go through weak pointers, so a
 * session that has been dropped stops hearing from the engine. Tests drive the simulated desktop,
 * then check the pending list, the report string that restore returns, the event log and the file
 * on disk. The last two tests call withoutRepeats directly to pin how pending copies of released
 * groups are removed.
 */
#include "Corvane/session/Session.h"

#include "app/engine/EngineFixture.h"
#include "core/log/EventLog.h"
#include "core/store/SessionFile.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/workspace/Opening.h"

#include <algorithm>
#include <chrono>

using namespace corvane;
using namespace corvane::app;
using namespace std::chrono_literals;

namespace {

// The session over the engine stories' desktop (Notes with Groceries and Recipes, Mail with Inbox), wired
// to the engine as the delegate wires it.
class SessionTest : public test::EngineTest {
public:
    // Mail is registered as installed with a bundle path so that openApplication in the restart
    // story can launch it. The session is wired only after the base setup has built the engine it
    // attaches to.
    void SetUp() override {
        EngineTest::SetUp();
        desk->addInstalledApp(
            {.bundleID = "com.example.mail", .name = "Mail", .bundlePath = "/Applications/Mail.app"});
        session = wired(engine);
    }
    void TearDown() override {
        // The session is dropped before the base teardown, so the engine's callbacks are left
        // holding only expired weak pointers.
        session.reset();
        EngineTest::TearDown();
    }

    // The callbacks capture weak pointers, so the engine does not keep the session alive. Once the
    // session is reset, each callback finds the lock failing and does nothing.
    std::shared_ptr<Session> wired(const std::shared_ptr<Engine>& e) {
        auto s = Session::make(e);
        std::weak_ptr<Session> weak = s;
        e->onSave = [weak] {
            // Saves requested by the engine are ignored unless writing is set. A session that has
            // not turned writing on never rewrites the file because of engine changes.
            if (auto self = weak.lock(); self && self->writing) {
                self->save();
            }
        };
        e->onWindowGone = [weak](const core::TabGroup& g) {
            if (auto self = weak.lock()) {
                self->noteGone(g);
            }
        };
        return s;
    }
    // A second run: a new engine and session on the same home folder and desktop.
    void relaunch() {
        // Order matters here. The old session and engine are released, and the desktop is run
        // until idle to finish their queued work, before the new engine exists. This keeps work
        // left over from the first run from reaching the second.
        session.reset();
        engine.reset();
        desk->runUntilIdle();
        engine = Engine::make({[] { return std::make_shared<test::RecordingBar>(); }, nullptr});
        session = wired(engine);
        // load reads back what the first run's session wrote, which is what a real restart would
        // see.
        session->load();
    }
    // Gives empty text when the file does not exist, so any find for expected content simply
    // fails.
    std::string sessionText() const { return test::readFile(core::SessionFile::file()).value_or(""); }
    bool logged(const std::string& line) const {
        const auto text = test::readFile(core::EventLog::file(false)).value_or("");
        // The space before and the newline after anchor the match to a whole log line. A line that
        // only begins with the expected text does not count.
        return text.find(" 세션 " + line + "\n") != std::string::npos;
    }
    std::vector<std::string> titlesOf(std::size_t group) const {
        std::vector<std::string> out;
        for (const auto& tab : engine->groups.at(group).tabs) {
            out.push_back(tab.title);
        }
        return out;
    }

    std::shared_ptr<Session> session;
};

// Two groups are released to the pending list. At relaunch only Notes is back, so one group is
// rebuilt from matching titles while Mail's group waits until Mail launches.
TEST_F(SessionTest, GroupsComeBackAfterARestartByTheirHashedTitles) {
    const auto first = group({n1, n2}, 1);
    engine->renameTab(first, 0, "Shopping");
    group({m1, desk->addWindow(mail, {.frame = {320, 220, 700, 500}, .title = "Drafts"})});
    // The first flag keeps the released groups as pending copies and writes them to the file, as
    // the pending size and the file checks below show.
    session->ungroupAll(true, false);
    EXPECT_EQ(session->pending.size(), 2u);
    // No title is ever written in readable form.
    EXPECT_EQ(sessionText().find("Groceries"), std::string::npos);
    EXPECT_NE(sessionText().find("titleHash"), std::string::npos);

    // The restart: Notes comes back with new windows of the same titles; Mail has not started yet.
    desk->quit(notes);
    desk->quit(mail);
    // The new process and its new windows carry new window IDs, so restore can only find them by
    // their titles.
    const auto notes2 = desk->addApp({.pid = 601, .bundleID = "com.example.notes", .name = "Notes"});
    const auto g = desk->addWindow(notes2, {.frame = {100, 100, 800, 600}, .title = "Groceries"});
    const auto r = desk->addWindow(notes2, {.frame = {150, 150, 700, 500}, .title = "Recipes"});
    desk->runUntilIdle();
    relaunch();
    // The group count read back is two whichever way the boot is judged, so either of the two log
    // lines passes.
    EXPECT_TRUE(logged("세션 읽음: 묶음 2개, 같은 부팅") || logged("세션 읽음: 묶음 2개, 재부팅 뒤"));
    // Mail's group names an application that is not running yet, so the session waits for that
    // bundle.
    EXPECT_TRUE(session->awaits("com.example.mail"));

    const auto report = session->restore(false);
    desk->runUntilIdle();
    ASSERT_EQ(engine->groups.size(), 1u);
    EXPECT_EQ(engine->groups[0].tabs[0].windowID, g);
    EXPECT_EQ(engine->groups[0].tabs[1].windowID, r);
    // The active index of 1 is the one given when the group was created, carried through the file.
    EXPECT_EQ(engine->groups[0].active, 1);
    // The tab renamed before the quit comes back with its mark named Shopping.
    EXPECT_EQ(engine->groups[0].tabs[0].mark->name, "Shopping");
    EXPECT_EQ(session->pending.size(), 1u);
    EXPECT_NE(report.find("다시 묶음: 탭 2개 (창 " + std::to_string(g) + " " + std::to_string(r) + ")"),
              std::string::npos);
    EXPECT_NE(report.find("남은 지난 묶음 1개"), std::string::npos);

    // Mail launches within the retry window: its windows come 1 s later and the retry 2 s after the launch
    // finds them.
    desk->setLaunchWindows("com.example.mail", 1s,
                           {{.frame = {300, 200, 700, 500}, .title = "Inbox"},
                            {.frame = {320, 220, 700, 500}, .title = "Drafts"}});
    platform::workspace::openApplication("/Applications/Mail.app", {.activates = false}, nullptr);
    // Mail's windows appear 1 s after the launch and the retry runs 2 s after it, so 6 s covers
    // both. After that, both groups are live and nothing is left waiting.
    desk->advance(6s);
    desk->runUntilIdle();
    EXPECT_EQ(engine->groups.size(), 2u);
    EXPECT_TRUE(session->pending.empty());
    EXPECT_FALSE(session->awaits("com.example.mail"));
    // The file holds each group once.
    const auto file = core::SessionFile::load(core::SessionFile::file());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->groups.size(), 2u);
}

TEST_F(SessionTest, AGroupReleasedAtLogoutIsKeptWholeAfterItsApplicationClosedAWindow) {
    group({n1, m1, n2});
    // m1 sits in the middle of a three-tab group. The 60 s wait lets the engine drop its tab,
    // leaving two live tabs.
    desk->destroyWindow(m1);
    desk->advance(60s);
    desk->runUntilIdle();
    ASSERT_EQ(engine->groups.at(0).tabs.size(), 2u);

    // With the second flag set, the release still saves three tabs: the window closed in the
    // meantime is counted back into its group, as the log line reports.
    session->ungroupAll(true, true);
    ASSERT_EQ(session->pending.size(), 1u);
    EXPECT_EQ(session->pending[0].tabs.size(), 3u);
    EXPECT_TRUE(
        logged("모든 묶음 풂 (지난 묶음으로 남김), 지난 묶음 1개, 끄며 닫힌 창이 든 묶음 1개 되살림"));
    const auto file = core::SessionFile::load(core::SessionFile::file());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->groups.size(), 1u);
    EXPECT_EQ(file->groups[0].tabs.size(), 3u);
}

// A second release of the same windows must replace the waiting saved copy rather than add beside
// it.
TEST_F(SessionTest, QuittingAgainKeepsNoGroupTwice) {
    group({n1, n2});
    session->ungroupAll(true, false);
    relaunch();
    // The same windows grouped by hand while their saved copy still waits, then another quit.
    group({n1, n2});
    session->ungroupAll(true, false);
    // The group made by hand and its waiting saved copy collapse into one pending entry. A
    // repeated release then adds nothing.
    EXPECT_EQ(session->pending.size(), 1u);
    session->ungroupAll(true, false);
    EXPECT_EQ(session->pending.size(), 1u);
}

// The engine refuses a window that reports full screen. restore(false) reports the failure and
// keeps the group pending and in the file, while restore(true) drops it from both and logs it as
// forgotten.
TEST_F(SessionTest, AMatchedGroupTheEngineRefusesStaysPendingOrCountsAsForgotten) {
    // Recipes reports full screen by the time the group is restored.
    group({n1, n2});
    session->ungroupAll(true, false);
    desk->overrideAttribute(desk->windowElement(n2), "AXFullScreen",
                            platform::ax::Result{platform::ax::success, platform::cf::Value(true)});
    desk->runUntilIdle();

    const auto kept = session->restore(false);
    EXPECT_NE(kept.find("다시 묶기 실패 "), std::string::npos);
    EXPECT_EQ(session->pending.size(), 1u);
    EXPECT_EQ(core::SessionFile::load(core::SessionFile::file())->groups.size(), 1u);

    const auto forgot = session->restore(true);
    EXPECT_TRUE(session->pending.empty());
    EXPECT_TRUE(logged("못 찾은 지난 묶음 1개를 잊음"));
    EXPECT_NE(forgot.find("남은 지난 묶음 0개"), std::string::npos);
    EXPECT_TRUE(core::SessionFile::load(core::SessionFile::file())->groups.empty());
}

// With no file, load leaves nothing pending, restore returns its no-groups text, no bundle is
// awaited and no tokens are held.
TEST_F(SessionTest, NothingPendingAndNoFile) {
    session->load();
    EXPECT_EQ(session->restore(false), "지난 묶음 없음");
    EXPECT_FALSE(session->awaits("com.example.notes"));
    EXPECT_TRUE(session->tokens.empty());
}

// Quitting Notes leaves no window to match. restore(true) forgets the one group, and the report
// says none are kept.
TEST_F(SessionTest, ForgettingWhenNothingMatchesEmptiesThePendingList) {
    group({n1, n2});
    session->ungroupAll(true, false);
    desk->quit(notes);
    desk->runUntilIdle();
    EXPECT_EQ(session->restore(true), "맞는 창 없음: 지난 묶음 0개 남김");
    EXPECT_TRUE(logged("못 찾은 지난 묶음 1개를 잊음"));
}

TEST_F(SessionTest, AHungApplicationCostsAtMostOneMessagingTimeout) {
    group({n1, m1});
    session->ungroupAll(true, false);
    desk->hang(mail);
    const auto before = platform::dispatch::uptimeNanos();
    session->restore(false);
    const auto first = platform::dispatch::uptimeNanos() - before;
    EXPECT_LE(first, std::chrono::nanoseconds(1100ms).count());
    EXPECT_TRUE(engine->isStalled(mail));
    const auto again = platform::dispatch::uptimeNanos();
    session->restore(false);
    EXPECT_LE(platform::dispatch::uptimeNanos() - again, std::chrono::nanoseconds(50ms).count());
    EXPECT_EQ(session->pending.size(), 1u);
}

// Grouping has already written the file. A save 2 s later with nothing changed leaves savedAt as
// it was, which shows there was no second write.
TEST_F(SessionTest, TwoSavesWithoutAChangeWriteOnce) {
    group({n1, n2});
    const auto stamp = core::SessionFile::load(core::SessionFile::file())->savedAt;
    desk->advance(2s);
    session->save();
    EXPECT_EQ(core::SessionFile::load(core::SessionFile::file())->savedAt, stamp);
}

// The released group holds a moved copy of a (new frame, window ID 77) and b, with active 1. The
// pending list holds a title-hidden copy of the same tabs, plus b and a in the other order. The
// hidden copy is removed despite the moved frame and ID. The reordered group counts as different
// and stays, so the result is the released group followed by the Mail-first group.
TEST(SessionRepeats, APendingCopyOfAReleasedGroupIsLeftOut) {
    const core::SavedTab a("com.example.notes", "Groceries", {0, 0, 800, 600}, {800, 600});
    const core::SavedTab b("com.example.mail", "Inbox", {0, 0, 700, 500}, {700, 500});
    auto aMoved = a;
    aMoved.original = {50, 50, 800, 600};
    aMoved.windowID = 77;
    // The same salt is used for hiding and for comparing, so hidden titles hash to the same values
    // as the plain ones.
    const std::string salt(32, 'a');
    const auto hidden = core::SavedGroup({a.hidingTitle(salt), b.hidingTitle(salt)}, 0);
    const auto list =
        withoutRepeats({core::SavedGroup({aMoved, b}, 1)}, {hidden, core::SavedGroup({b, a}, 0)}, salt);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].active, 1);
    EXPECT_EQ(list[1].tabs[0].bundleID, "com.example.mail");
}

// Look-alike groups (same applications, titles and documents) are distinct groups: only a pending copy
// of a released group goes, and each released group takes at most one copy with it.
TEST(SessionRepeats, LookAlikeGroupsAreKeptAndCopiesGoOneForOne) {
    const core::SavedTab u("com.example.editor", "Untitled", {0, 0, 700, 500}, {700, 500});
    const core::SavedTab v("com.example.editor", "Notes", {0, 0, 700, 500}, {700, 500});
    const std::string salt(32, 'b');
    const core::SavedGroup alike({u, u}, 0);
    const core::SavedGroup copy({u.hidingTitle(salt), u.hidingTitle(salt)}, 0);
    const core::SavedGroup other({u, v}, 0);
    // Each case gives the number of groups that remain. For example, two released look-alikes with
    // three pending copies keep 3: each released group takes one copy and the third copy stays.
    // Likewise, alike with other and a copy keeps 2, because the copy goes with alike and other
    // stays.
    struct Case {
        const char* name;
        std::vector<core::SavedGroup> released;
        std::vector<core::SavedGroup> pending;
        std::size_t kept;
    };
    const std::vector<Case> cases{
        {"two released look-alikes", {alike, alike}, {}, 2},
        {"two pending look-alikes", {}, {copy, copy}, 2},
        {"one released, two pending copies", {alike}, {copy, copy}, 2},
        {"two released, two pending copies", {alike, alike}, {copy, copy}, 2},
        {"two released, three pending copies", {alike, alike}, {copy, copy, copy}, 3},
        {"a different group stays", {alike}, {other, copy}, 2},
    };
    for (const auto& c : cases) {
        // The case name is streamed into the failure message so a failing row can be identified.
        EXPECT_EQ(withoutRepeats(c.released, c.pending, salt).size(), c.kept) << c.name;
    }
}

} // namespace
