/*
 * Saves the engine's groups to the session file and brings saved groups back by matching them to
 * the windows on screen. load reads the file, adopts its salt, picks the groups to restore for
 * this boot and registers workspace observers that schedule retries. restore matches pending
 * groups against liveWindows and asks the engine to create each one. save writes the engine's
 * groups plus the pending ones, and skips the write when that list equals the last one written.
 * The `writing` flag is cleared around engine calls whose own saves, through onSave, would write
 * an in-between state.
 */
#include "Corvane/session/Session.h"

#include "Corvane/engine/Engine.h"
#include "Corvane/shell/FullLog.h"
#include "ax/AXWindow.h"
#include "core/common/CorvaneError.h"
#include "core/log/EventLog.h"
#include "core/store/ExcludedBundleIDs.h"
#include "core/store/SessionFile.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/System.h"
#include "platform/system/SystemLog.h"
#include "platform/workspace/Workspace.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace workspace = platform::workspace;

namespace {

// Puts a newline between lines, with none leading or trailing; an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += (out.empty() ? "" : "\n") + line;
    }
    return out;
}

} // namespace

std::vector<core::SavedGroup> withoutRepeats(const std::vector<core::SavedGroup>& released,
                                             const std::vector<core::SavedGroup>& pending,
                                             const std::string& salt) {
    using TabKey = std::tuple<std::string, std::optional<std::string>, std::optional<std::string>,
                              std::optional<std::string>>;
    // A group's key is its tabs in order, each reduced to application, hashed title, hashed
    // normalized title and document after hiding the title with the salt. Frames and window ids
    // are left out, so two groups on different windows can still compare equal.
    const auto keyOf = [&](const core::SavedGroup& group) {
        std::vector<TabKey> key;
        for (const auto& tab : group.tabs) {
            const auto hidden = tab.hidingTitle(salt);
            key.emplace_back(hidden.bundleID, hidden.titleHash, hidden.normalizedHash, hidden.document);
        }
        return key;
    };
    // Look-alike groups are still distinct groups: each released group stands for at most one pending copy.
    std::multiset<std::vector<TabKey>> unmatched;
    for (const auto& group : released) {
        unmatched.insert(keyOf(group));
    }
    // Every released group goes out first, in order; a pending group follows only when no released
    // copy is left to absorb it. Example: released [A, A] and pending [A, A, A, B] give [A, A, A,
    // B], because the first two pending A's each use up one released A, while the third A and B
    // are added.
    std::vector<core::SavedGroup> out = released;
    for (const auto& group : pending) {
        if (const auto copy = unmatched.find(keyOf(group)); copy != unmatched.end()) {
            unmatched.erase(copy);
        } else {
            out.push_back(group);
        }
    }
    return out;
}

// The object is always owned by a shared pointer, because load and scheduleRetry take
// weak_from_this.
std::shared_ptr<Session> Session::make(std::shared_ptr<Engine> engine) {
    return std::shared_ptr<Session>(new Session(std::move(engine)));
}

// Starts with a fresh salt; load replaces it with the file's salt so that hashes already written
// stay comparable.
Session::Session(std::shared_ptr<Engine> engine)
    : engine(std::move(engine)), salt(core::SessionFile::newSalt()) {}

Session::~Session() {
    for (const auto& token : tokens) {
        workspace::removeObserver(token);
    }
}

void Session::log(const std::string& line) {
    core::EventLog::write("세션", line, fullLog);
}

Session::Date Session::bootTime() {
    return platform::system::bootTime().value_or(dispatch::wallNow());
}

void Session::load() {
    dispatch::assertMain();
    // When the file yields nothing, the method returns before adding any observer, so workspace
    // events never schedule retries for this session.
    const auto file = core::SessionFile::load(core::SessionFile::file());
    if (!file) {
        return;
    }
    if (file->salt) {
        salt = *file->salt;
    }
    const auto boot = bootTime();
    // written mirrors the file's groups, so the first save can be skipped when nothing has
    // changed.
    pending = core::groupsToRestore(*file, boot);
    written = file->groups;
    // A file without a salt is rewritten at once with this session's salt; clearing written makes
    // save write even an unchanged list.
    if (!file->salt) {
        written.reset();
        save();
    }
    // Retries are allowed only for restoreRetrySeconds from now. With automatic restore off they
    // are never allowed, since Date::min is never later than now.
    retryUntil = autoRestore
                     ? dispatch::wallNow() + std::chrono::seconds(static_cast<int>(core::restoreRetrySeconds))
                     : Date::min();
    log("세션 읽음: 묶음 " + std::to_string(pending.size()) + "개, " +
        (core::sameBoot(file->savedAt, boot) ? "같은 부팅" : "재부팅 뒤"));
    // The observers capture weak references, so they don't keep the session alive, and their
    // tokens are removed in the destructor. A launch schedules two retries, an early one and a
    // late one.
    std::weak_ptr<Session> weak = weak_from_this();
    tokens.push_back(workspace::addObserver(workspace::Notification::activeSpaceDidChange,
                                            [weak](const workspace::NotificationInfo&) {
                                                if (auto self = weak.lock()) {
                                                    self->scheduleRetry(spaceRetryDelay);
                                                }
                                            }));
    tokens.push_back(workspace::addObserver(workspace::Notification::didLaunchApplication,
                                            [weak](const workspace::NotificationInfo&) {
                                                if (auto self = weak.lock()) {
                                                    self->scheduleRetry(launchRetryDelay);
                                                    self->scheduleRetry(launchLateRetryDelay);
                                                }
                                            }));
}

void Session::save() {
    dispatch::assertMain();
    // The file holds the engine's groups followed by the pending ones; an unchanged list returns
    // without writing.
    auto list = core::savedGroups(engine->groups);
    list.insert(list.end(), pending.begin(), pending.end());
    if (written && *written == list) {
        return;
    }
    try {
        core::SessionFile(dispatch::wallNow(), list, salt).save(core::SessionFile::file());
        // written changes only after a successful write, so after a failed write the next save
        // tries again.
        written = std::move(list);
    } catch (const core::CorvaneError& error) {
        platform::system::log("Corvane: 세션 저장 실패 " + error.description());
    }
}

std::string Session::restore(bool forget) {
    dispatch::assertMain();
    if (pending.empty()) {
        return "지난 묶음 없음";
    }
    const auto live = liveWindows();
    const auto matches = core::restoreGroups(pending, live, true, {}, salt);
    // old keeps the indices that match.saved refers to, because rebuild rewrites pending from it.
    const auto old = pending;
    std::set<int> used;
    for (const auto& match : matches) {
        used.insert(match.saved);
    }
    // A matched group stays pending (and so in the file) until the engine has made it; forgetting drops the
    // unmatched ones at once and a refused one after its refusal.
    std::set<int> settled;
    // pending becomes old without the settled groups and, when forgetting, also without the
    // unmatched ones. Example: old holds 3 groups, matches cover 0 and 2, and forget is true;
    // before any creation pending is [0, 2], and after group 0 is made it is [2].
    const auto rebuild = [&] {
        pending.clear();
        for (int i = 0; i < static_cast<int>(old.size()); ++i) {
            if (!settled.contains(i) && (!forget || used.contains(i))) {
                pending.push_back(old[static_cast<std::size_t>(i)]);
            }
        }
    };
    rebuild();
    std::vector<std::string> lines;
    std::size_t made = 0;
    for (const auto& match : matches) {
        const auto& savedGroup = old[static_cast<std::size_t>(match.saved)];
        std::vector<std::uint32_t> ids;
        std::vector<Size> sizes;
        std::vector<std::optional<core::TabMark>> marks;
        std::string numbers;
        for (const auto& tab : match.tabs) {
            ids.push_back(tab.window.windowID);
            sizes.push_back(tab.size);
            marks.push_back(savedGroup.tabs[static_cast<std::size_t>(tab.savedTab)].mark);
            numbers += (numbers.empty() ? "" : " ") + std::to_string(tab.window.windowID);
        }
        // The engine's saves inside creating would write the group twice: once made, once still pending.
        writing = false;
        try {
            const auto id = engine->createGroup(ids, match.active, sizes, match.split, {});
            engine->applyMarks(id, marks);
            // writing is set back after the marks on success and in the catch on failure, so saves
            // are never left switched off.
            writing = true;
            settled.insert(match.saved);
            ++made;
            lines.push_back("다시 묶음: 탭 " + std::to_string(ids.size()) + "개 (창 " + numbers + ")");
        } catch (const core::CorvaneError& error) {
            writing = true;
            if (forget) {
                settled.insert(match.saved);
            }
            lines.push_back("다시 묶기 실패 " + error.description());
        }
        // Each outcome is written at once, so the file never lists a group both as made and as
        // pending.
        rebuild();
        save();
    }
    // Counts every group not made as forgotten, refused matches included, since forgetting settles
    // those too.
    if (forget && made < old.size()) {
        lines.push_back("못 찾은 지난 묶음 " + std::to_string(old.size() - made) + "개를 잊음");
    }
    // With no match, the result is the count left pending instead of the joined lines; when
    // forgetting, that count is zero.
    if (matches.empty()) {
        save();
        for (const auto& line : lines) {
            log(line);
        }
        return "맞는 창 없음: 지난 묶음 " + std::to_string(pending.size()) + "개 남김";
    }
    save();
    lines.push_back("남은 지난 묶음 " + std::to_string(pending.size()) + "개");
    for (const auto& line : lines) {
        log(line);
    }
    return joined(lines);
}

std::vector<core::LiveWindow> Session::liveWindows() {
    dispatch::assertMain();
    // Only applications named by some pending tab are queried, which limits the accessibility
    // calls to processes that could match.
    std::set<std::string> wanted;
    for (const auto& group : pending) {
        for (const auto& tab : group.tabs) {
            wanted.insert(tab.bundleID);
        }
    }
    auto taken = engine->groupedWindowIDs();
    taken.merge(engine->leftoverWindows());
    const auto own = workspace::currentApplication().pid;
    std::map<std::uint32_t, Rect> frames;
    std::vector<std::int32_t> pids;
    for (const auto& win : core::currentWindows()) {
        // Windows on a layer other than 0, owned by this process, already grouped or left over are
        // never offered for matching.
        if (win.layer != 0 || win.pid == own || taken.contains(win.id)) {
            continue;
        }
        frames.emplace(win.id, win.rect);
        // pids keeps first-seen order without duplicates, so each application is asked only once.
        if (std::find(pids.begin(), pids.end(), win.pid) == pids.end()) {
            pids.push_back(win.pid);
        }
    }
    std::vector<core::LiveWindow> out;
    for (const auto pid : pids) {
        const auto app = workspace::runningApplication(pid);
        if (!app || app->terminated || !app->bundleID) {
            continue;
        }
        const auto& bundleID = *app->bundleID;
        if (!wanted.contains(bundleID) || excluded.contains(bundleID) ||
            core::excludedBundleIDs.contains(bundleID) || engine->stalled.contains(pid)) {
            continue;
        }
        const auto list = ax::AXWindow::list(pid);
        if (!list) {
            // At most one messaging timeout per hung application: it is skipped until the probe hears it.
            engine->stall(pid);
            continue;
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto& window = (*list)[i];
            // A window is kept only when both the window-server list and the accessibility list
            // name it; its position in the accessibility list goes along with it.
            if (const auto frame = frames.find(window.id); frame != frames.end()) {
                out.emplace_back(window.id, pid, bundleID, window.title(), frame->second,
                                 static_cast<int>(i));
            }
        }
    }
    return out;
}

void Session::scheduleRetry(std::chrono::milliseconds delay) {
    // Nothing is scheduled once nothing is pending or the retry window has closed; retryIfDue
    // checks again when the delay ends, since either may have changed by then.
    if (pending.empty() || !(dispatch::wallNow() < retryUntil)) {
        return;
    }
    dispatch::asyncAfter(dispatch::mainQueue(), delay, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->retryIfDue();
        }
    });
}

void Session::retryIfDue() {
    if (!held && !pending.empty() && dispatch::wallNow() < retryUntil) {
        // Retries never forget, so an unmatched group stays pending for a later attempt.
        restore(false);
    }
}

bool Session::awaits(const std::string& bundleID) const {
    // After the retry window no application counts as awaited, whatever is still pending.
    if (!(dispatch::wallNow() < retryUntil)) {
        return false;
    }
    return std::any_of(pending.begin(), pending.end(), [&](const core::SavedGroup& group) {
        return std::any_of(group.tabs.begin(), group.tabs.end(),
                           [&](const core::SavedTab& tab) { return tab.bundleID == bundleID; });
    });
}

void Session::dropOldGone(Date now) {
    // Drops entries older than goneGrace, 120 seconds unless changed.
    std::erase_if(gone, [&](const Gone& entry) { return now - entry.at > goneGrace; });
}

void Session::noteGone(const core::TabGroup& group) {
    const auto now = dispatch::wallNow();
    dropOldGone(now);
    // Only the first snapshot per group id is kept within the grace period, so the group is
    // remembered as it was before its first window vanished.
    if (std::any_of(gone.begin(), gone.end(), [&](const Gone& entry) { return entry.id == group.id; })) {
        return;
    }
    gone.push_back({group.id, now, core::savedGroups({group}).front()});
}

std::string Session::ungroupAll(bool keep, bool revive) {
    dispatch::assertMain();
    std::vector<std::pair<core::Uuid, core::SavedGroup>> reviving;
    // With revive, the snapshots still within the grace period go to keepingGone along with the
    // engine's groups; gone is emptied either way.
    if (revive) {
        dropOldGone(dispatch::wallNow());
        for (const auto& entry : gone) {
            reviving.emplace_back(entry.id, entry.group);
        }
    }
    const auto released = core::keepingGone(engine->groups, reviving);
    gone.clear();
    std::vector<core::SavedGroup> base;
    // Older pending groups carry over when automatic restore is on, or when nothing is released at
    // all, so quitting with no open groups keeps the ones already saved.
    if (autoRestore || released.empty()) {
        base = pending;
    }
    std::string label;
    if (keep) {
        // A group restored by hand while its older copy still waited would otherwise be kept twice, and
        // the file would grow with every quit.
        pending = withoutRepeats(released, base, salt);
        label = "지난 묶음으로 남김";
    } else {
        pending.clear();
        label = "잊음";
    }
    // Closing the retry window keeps scheduled retries from restoring groups after this point.
    retryUntil = Date::min();
    // Saves triggered while the engine releases groups are suppressed; the single save afterwards
    // writes the final list.
    writing = false;
    auto report = engine->ungroupAll();
    writing = true;
    save();
    std::string line = "모든 묶음 풂 (" + label + "), 지난 묶음 " + std::to_string(pending.size()) + "개";
    if (!reviving.empty()) {
        line += ", 끄며 닫힌 창이 든 묶음 " + std::to_string(reviving.size()) + "개 되살림";
    }
    log(line);
    return report;
}

} // namespace corvane::app
