#pragma once

#include "core/common/Uuid.h"
#include "core/store/PresetStore.h"
#include "core/store/SavedGroupMatching.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::dispatch {
class TimerSource;
}

namespace corvane::app {

class Engine;
class PresetOpeners;

// Reopens one saved group: launches its applications, reopens its documents, waits for their windows and
// forms one group of them. One opener per saved group at a time. Main thread only, but for the document
// checks on the preset queue.
class PresetOpener : public std::enable_shared_from_this<PresetOpener> {
public:
    using Date = std::chrono::system_clock::time_point;
    // How the opening ended: the names of the tabs not brought back (empty when all were; none when no group
    // was made), whether to add the hint about folder permissions, and the engine's reason when it refused
    // the group.
    struct Result {
        std::optional<std::vector<std::string>> missing;
        bool folderHint = false;
        std::optional<std::string> refusal;
    };
    using Done = std::function<void(const Result& result)>;

    static constexpr std::chrono::seconds openWait{12};
    static constexpr std::chrono::seconds hardWait{120};
    static constexpr std::chrono::milliseconds tickPeriod{250};

    static std::shared_ptr<PresetOpener> make(core::Preset preset, std::shared_ptr<Engine> engine,
                                              std::set<std::string> excluded, Done done,
                                              std::weak_ptr<PresetOpeners> openers);
    PresetOpener(const PresetOpener&) = delete;
    PresetOpener& operator=(const PresetOpener&) = delete;
    ~PresetOpener();

    void start();
    // On the preset queue: one flag per saved tab, false for a document to drop before opening.
    static std::vector<bool> checkDocuments(const core::SavedGroup& group);
    void launch(const std::vector<bool>& keep);
    void open(const core::SavedGroup& group);
    void opened(const std::optional<std::string>& error, int tab);
    void tick();
    void finish();
    std::set<std::string> bundleIDs() const;
    std::set<std::uint32_t> newWindows() const;
    std::vector<std::optional<core::LiveWindow>> match();

    const core::Preset preset;
    const std::shared_ptr<Engine> engine;
    const std::set<std::string> excluded;
    const Done done;
    std::set<std::uint32_t> before;
    std::vector<int> waiting;
    Date deadline;
    int opening = 0;
    std::set<int> askedFolder;
    Date hardStop;
    std::shared_ptr<platform::dispatch::TimerSource> timer;

private:
    PresetOpener(core::Preset preset, std::shared_ptr<Engine> engine, std::set<std::string> excluded,
                 Done done, std::weak_ptr<PresetOpeners> openers);
    // Whether the tab may be looked for at all: its application is named by a well-formed identifier and is
    // not one the user excluded.
    bool eligible(const core::SavedTab& tab) const;

    std::weak_ptr<PresetOpeners> openers_;
};

// The openings under way, by saved group: at most one per saved group. Owned by the shell; automatic
// grouping asks it which applications are awaited. Main thread only.
class PresetOpeners {
public:
    std::map<core::Uuid, std::shared_ptr<PresetOpener>> openers;
    // The bundle identifiers of the saved tabs that any opening still waits for.
    std::set<std::string> awaitedApps() const;
};

// The file URL to open for a remembered document (openableDocument); nothing when it may not be opened.
std::optional<std::string> documentURL(const std::string& document);

// Whether the text can name an application: a non-empty reverse-domain identifier of letters, digits,
// hyphens and dots.
bool wellFormedBundleID(const std::string& bundleID);

} // namespace corvane::app
