/*
 * Reopens a saved group. start checks the documents on the preset queue, then launch on the main
 * queue drops refused documents, and open records the windows that already exist and launches
 * applications or opens documents for tabs with no matched window. A main-queue timer polls the
 * waiting tabs until they match, their application stalls, or the wait is over. finish then
 * restores the group from the windows that appeared, creates it in the engine, applies marks and
 * reports the missing tabs. The opener sits in a PresetOpeners table by preset id and removes
 * itself in finish.
 */
#include "Corvane/session/PresetOpener.h"

#include "Corvane/engine/Engine.h"
#include "Corvane/session/PresetDocuments.h"
#include "core/common/CorvaneError.h"
#include "core/decide/WindowEligibility.h"
#include "core/store/Paths.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/workspace/Opening.h"
#include "platform/workspace/Workspace.h"

#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace corvane::app {

namespace dispatch = platform::dispatch;
namespace workspace = platform::workspace;

bool wellFormedBundleID(const std::string& bundleID) {
    // The identifier must have 1 to 255 ASCII letters, digits, dots or hyphens, with no dot at
    // either end; "com.example.App" passes and ".App" fails.
    constexpr std::size_t longest = 255;
    if (bundleID.empty() || bundleID.size() > longest || bundleID.front() == '.' || bundleID.back() == '.') {
        return false;
    }
    return std::all_of(bundleID.begin(), bundleID.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-';
    });
}

std::optional<std::string> documentURL(const std::string& document) {
    // The URL is built from the current path that openableDocument approves, not from the saved
    // address.
    const auto path = openableDocument(document);
    if (!path) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(QString::fromStdString(*path)).toString(QUrl::FullyEncoded).toStdString();
}

std::set<std::string> PresetOpeners::awaitedApps() const {
    std::set<std::string> out;
    for (const auto& [id, opener] : openers) {
        // This is the set of applications whose tabs some opener still waits for; an application
        // waited on by several tabs or openers appears once.
        for (const int index : opener->waiting) {
            out.insert(opener->preset.group.tabs[static_cast<std::size_t>(index)].bundleID);
        }
    }
    return out;
}

std::shared_ptr<PresetOpener> PresetOpener::make(core::Preset preset, std::shared_ptr<Engine> engine,
                                                 std::set<std::string> excluded, Done done,
                                                 std::weak_ptr<PresetOpeners> openers) {
    // The opener is shared because start and finish call shared_from_this.
    return std::shared_ptr<PresetOpener>(new PresetOpener(
        std::move(preset), std::move(engine), std::move(excluded), std::move(done), std::move(openers)));
}

PresetOpener::PresetOpener(core::Preset preset, std::shared_ptr<Engine> engine,
                           std::set<std::string> excluded, Done done, std::weak_ptr<PresetOpeners> openers)
    : preset(std::move(preset)), engine(std::move(engine)), excluded(std::move(excluded)),
      done(std::move(done)), deadline(dispatch::wallNow()), hardStop(deadline), openers_(std::move(openers)) {
}

PresetOpener::~PresetOpener() {
    // The timer is cancelled so that no tick fires after destruction.
    if (timer) {
        timer->cancel();
    }
}

bool PresetOpener::eligible(const core::SavedTab& tab) const {
    return wellFormedBundleID(tab.bundleID) && !excluded.contains(tab.bundleID);
}

void PresetOpener::start() {
    dispatch::assertMain();
    // The strong self keeps the opener alive until launch has run. The group is copied, so the
    // background check reads none of the object's state.
    dispatch::async(presetQueue(), [self = shared_from_this(), group = preset.group] {
        auto keep = checkDocuments(group);
        dispatch::async(dispatch::mainQueue(), [self, keep = std::move(keep)] { self->launch(keep); });
    });
}

std::vector<bool> PresetOpener::checkDocuments(const core::SavedGroup& group) {
    std::vector<bool> keep;
    for (const auto& tab : group.tabs) {
        bool flag = true;
        if (tab.document && !documentURL(*tab.document)) {
            // A refused document that still exists is dropped; one that is gone stays, so that its window,
            // still on screen, can be matched by it.
            const auto path = localFilePath(*tab.document);
            std::error_code error;
            // A refused document that exists gives false (dropped). One whose path no longer
            // exists, or whose address yields no path, gives true (kept).
            flag = !(path && std::filesystem::exists(std::filesystem::symlink_status(*path, error)));
        }
        keep.push_back(flag);
    }
    return keep;
}

void PresetOpener::launch(const std::vector<bool>& keep) {
    open(preset.group.keepingDocuments(keep));
}

void PresetOpener::open(const core::SavedGroup& group) {
    // The window numbers present before anything is opened; newWindows later counts only windows
    // that appeared afterwards.
    before.clear();
    for (const auto& win : core::currentWindows()) {
        before.insert(win.id);
    }
    std::set<std::string> running;
    for (const auto& app : workspace::runningApplications()) {
        if (app.bundleID && !app.terminated) {
            running.insert(*app.bundleID);
        }
    }
    const auto matched = match();
    const auto steps = core::presetSteps(group, matched, running);
    const workspace::OpenConfiguration configuration{.activates = false};
    std::set<std::string> launched;
    const std::string home = core::paths::home().string();
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        const auto& tab = group.tabs[static_cast<std::size_t>(i)];
        // A tab of an excluded application can never match: it is missing at once, never launched.
        if (!eligible(tab)) {
            continue;
        }
        const auto app = workspace::urlForApplication(tab.bundleID);
        if (!app) {
            continue;
        }
        const auto& step = steps[static_cast<std::size_t>(i)];
        switch (step.kind) {
        case core::PresetStep::Kind::found:
        case core::PresetStep::Kind::missing:
            break;
        case core::PresetStep::Kind::launchApp:
            // Each application is launched once even when several tabs need it, but every such tab
            // is waited for.
            if (launched.insert(tab.bundleID).second) {
                workspace::openApplication(*app, configuration, nullptr);
            }
            waiting.push_back(i);
            break;
        case core::PresetStep::Kind::openDocument: {
            // The document is validated again at opening time. A refusal leaves the tab neither
            // opened nor waited for, so it can end up missing.
            const auto url = documentURL(step.document.value_or(""));
            if (!url) {
                break;
            }
            // `opening` counts opens without a completion yet; opened decrements it.
            ++opening;
            if (const auto path = localFilePath(*url); path && core::needsFolderAccess(*path, home)) {
                askedFolder.insert(i);
            }
            workspace::openURLs({*url}, *app, configuration,
                                [weak = weak_from_this(), i](const workspace::LaunchResult& result) {
                                    // The completion is handled on the main queue and holds the
                                    // opener weakly.
                                    dispatch::async(dispatch::mainQueue(), [weak, i, error = result.error] {
                                        if (auto self = weak.lock()) {
                                            self->opened(error, i);
                                        }
                                    });
                                });
            waiting.push_back(i);
            break;
        }
        }
    }
    // With nothing to wait for, finish runs at once and no timer is made.
    if (waiting.empty()) {
        finish();
        return;
    }
    const auto now = dispatch::wallNow();
    // `deadline` moves forward by openWait on every completed open; `hardStop` is fixed here.
    deadline = now + openWait;
    hardStop = now + hardWait;
    timer = dispatch::TimerSource::make(dispatch::mainQueue());
    timer->setHandler([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->tick();
        }
    });
    timer->scheduleAfter(tickPeriod, tickPeriod);
    timer->resume();
}

void PresetOpener::opened(const std::optional<std::string>& error, int tab) {
    --opening;
    if (error) {
        // A failed open stops its tab being waited for. Every completion, failed or not, pushes
        // the deadline forward.
        std::erase(waiting, tab);
    }
    deadline = dispatch::wallNow() + openWait;
}

void PresetOpener::tick() {
    const auto matched = match();
    // This is true when every waiting tab is either matched or belongs to an application the
    // engine reports stalled. An empty `waiting` is true at once.
    const bool settled = std::all_of(waiting.begin(), waiting.end(), [&](int i) {
        if (matched[static_cast<std::size_t>(i)]) {
            return true;
        }
        const auto& bundleID = preset.group.tabs[static_cast<std::size_t>(i)].bundleID;
        const auto apps = workspace::runningApplications(bundleID);
        return std::any_of(apps.begin(), apps.end(), [&](const workspace::RunningApplication& app) {
            return engine->isStalled(app.pid);
        });
    });
    // Whether the wait is over is decided from the current time, both deadlines and the count of
    // outstanding opens.
    if (settled || core::presetWaitOver(dispatch::wallNow(), deadline, opening, hardStop)) {
        finish();
    }
}

std::set<std::string> PresetOpener::bundleIDs() const {
    std::set<std::string> out;
    for (const auto& tab : preset.group.tabs) {
        if (eligible(tab)) {
            out.insert(tab.bundleID);
        }
    }
    return out;
}

std::set<std::uint32_t> PresetOpener::newWindows() const {
    std::set<std::uint32_t> out;
    for (const auto& win : core::currentWindows()) {
        if (!before.contains(win.id)) {
            out.insert(win.id);
        }
    }
    return out;
}

std::vector<std::optional<core::LiveWindow>> PresetOpener::match() {
    const auto live = engine->presetLiveWindows(bundleIDs(), excluded);
    // There is one row per group, and only one group is passed. No row means no tab matched: one
    // empty slot per saved tab.
    auto rows = core::matchTabs({preset.group}, live, false, newWindows(), std::nullopt);
    if (rows.empty()) {
        return std::vector<std::optional<core::LiveWindow>>(preset.group.tabs.size());
    }
    return std::move(rows.front());
}

void PresetOpener::finish() {
    if (timer) {
        timer->cancel();
        timer.reset();
    }
    // Keeps this opener alive to the end, whatever the table does.
    const auto self = shared_from_this();
    if (auto table = openers_.lock()) {
        table->openers.erase(preset.id);
    }
    waiting.clear();
    // The failure reports use this hint for any folder-access request. The success report below
    // counts only requests for tabs that stayed missing.
    const bool hint = !askedFolder.empty();
    const auto restored = core::restoreGroups(
        {preset.group}, engine->presetLiveWindows(bundleIDs(), excluded), false, newWindows(), std::nullopt);
    if (restored.empty()) {
        done({std::nullopt, hint, std::nullopt});
        return;
    }
    const auto& group = restored.front();
    std::vector<std::uint32_t> ids;
    std::vector<Size> sizes;
    std::vector<std::optional<core::TabMark>> marks;
    std::set<int> found;
    for (const auto& tab : group.tabs) {
        ids.push_back(tab.window.windowID);
        sizes.push_back(tab.size);
        // `savedTab` indexes the saved group, so each restored tab gets its saved mark.
        marks.push_back(preset.group.tabs[static_cast<std::size_t>(tab.savedTab)].mark);
        found.insert(tab.savedTab);
    }
    core::Uuid id;
    try {
        id = engine->createGroup(ids, group.active, sizes, std::nullopt, {});
    } catch (const core::CorvaneError& error) {
        done({std::nullopt, hint, error.description()});
        return;
    }
    engine->applyMarks(id, marks);
    std::vector<std::string> missing;
    bool folderHint = false;
    for (int i = 0; i < static_cast<int>(preset.group.tabs.size()); ++i) {
        if (found.contains(i)) {
            continue;
        }
        const auto& tab = preset.group.tabs[static_cast<std::size_t>(i)];
        // Missing tabs are named by their mark's name when they have one, otherwise by their saved
        // title.
        missing.push_back(tab.mark && tab.mark->name ? *tab.mark->name : tab.title);
        folderHint = folderHint || askedFolder.contains(i);
    }
    done({std::move(missing), folderHint, std::nullopt});
}

} // namespace corvane::app
