#pragma once

#include "Corvane/engine/AppInfoCache.h"
#include "Corvane/engine/GroupableEntry.h"
#include "Corvane/engine/TabBar.h"
#include "Corvane/session/SavedPresets.h"
#include "Corvane/watch/SpaceSwitch.h"
#include "Corvane/watch/WindowWatch.h"
#include "CorvaneUI/strip/WindowCandidate.h"
#include "ax/AXWindow.h"
#include "ax/ActivateMode.h"
#include "core/common/Uuid.h"
#include "core/model/ClosedTabs.h"
#include "core/model/DragPhase.h"
#include "core/model/GroupSizes.h"
#include "core/model/SplitOption.h"
#include "core/model/TabColor.h"
#include "core/model/TabGroup.h"
#include "core/store/SavedGroup.h"
#include "core/store/SavedGroupMatching.h"
#include "core/store/StateFileWriter.h"
#include "core/windowserver/WindowListCache.h"
#include "core/windowserver/WindowServerView.h"
#include "platform/base/Geometry.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/dispatch/WorkItem.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace corvane::app {

// The grouping engine: owns every group, its tab bar, the accessibility handles of the grouped windows and
// the window watcher; forms, switches, lays out and dissolves groups and writes the state file after every
// change. Main thread only. The class is split over files by family (EngineForming.cpp, EngineSwitch.cpp,
// EngineLayout.cpp, ...).
class Engine : public std::enable_shared_from_this<Engine> {
public:
    // The window the last switch raised, and when.
    using Raised = core::RaisedWindow;
    struct Snap {
        Size asked;
        Size got;
    };
    struct Recheck {
        int count = 0;
        std::uint64_t since = 0;
    };
    // A hidden window carried along with a dragged group: its offset from the shown window's corner, the
    // largest size it may be given and the size it was last sent.
    struct HiddenFollow {
        Point off;
        Size base;
        Size sent;
    };
    struct Press {
        core::Uuid id;
        std::uint32_t window = 0;
        Rect last;
        bool strip = false;
        bool moved = false;
        std::uint64_t lastMove = 0;
        bool slow = false;
    };
    struct GroupMove {
        core::Uuid id;
        Rect start;
        std::optional<Point> want;
        bool busy = false;
        bool ended = false;
    };
    // The watch for an application putting another tab's window over the one a switch just raised.
    struct EchoWatch {
        core::Uuid group;
        std::uint32_t window = 0;
        std::int32_t pid = 0;
        std::set<std::uint32_t> siblings;
        std::set<std::uint32_t> tabs;
        std::uint64_t until = 0;
        int fixes = 0;
    };
    using Pair = std::pair<int, int>; // (group index, tab index)

    // Timings and sizes the engine's behaviour is built on.
    static constexpr std::chrono::nanoseconds echoPeriod = std::chrono::milliseconds(300);
    static constexpr double barHeight = 30;
    static constexpr std::size_t eventLines = 300;
    static constexpr std::chrono::nanoseconds syncPoll = std::chrono::milliseconds(1);
    static constexpr std::chrono::nanoseconds sentAtLife = std::chrono::seconds(3);
    static constexpr std::chrono::nanoseconds probeDelay = std::chrono::seconds(1);
    static constexpr std::chrono::nanoseconds recheckDelay = std::chrono::milliseconds(400);
    static constexpr std::chrono::nanoseconds switchCheckDelay = std::chrono::milliseconds(400);
    static constexpr std::chrono::nanoseconds recheckWindow = std::chrono::seconds(10);
    static constexpr std::chrono::nanoseconds recheckDeferMin = std::chrono::milliseconds(500);
    static constexpr int recheckBudget = 3;
    static constexpr std::chrono::nanoseconds relearnAfter = std::chrono::milliseconds(200);
    static constexpr std::chrono::nanoseconds screensPeriod = std::chrono::seconds(4);
    static constexpr std::chrono::nanoseconds afterScreensDelay = std::chrono::seconds(1);
    static constexpr std::chrono::nanoseconds spaceCheckDelay = std::chrono::milliseconds(300);
    static constexpr std::chrono::nanoseconds echoWatchLength = std::chrono::milliseconds(400);
    static constexpr std::chrono::nanoseconds echoTickEvery = std::chrono::milliseconds(3);
    static constexpr int echoFixes = 2;
    static constexpr std::chrono::nanoseconds dragEndSettle = std::chrono::milliseconds(50);
    static constexpr double minRoomWidth = 200;
    static constexpr double minRoomHeight = 150;

    // A new engine with its watcher started; bars come from the factory.
    static std::shared_ptr<Engine> make(TabBarFactory bars);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- State, log and saving (EngineState.cpp)
    void save();
    void log(const std::string& text);
    std::shared_ptr<TabBar> bar(const core::Uuid& id) const;
    bool isStalled(std::int32_t pid) const;
    void markStalled(std::int32_t pid);
    void stall(std::int32_t pid);
    std::optional<int> groupIndex(const core::Uuid& id) const;
    std::optional<Pair> locateWindow(std::uint32_t window) const;
    std::optional<Pair> locateElement(const platform::ax::ElementRef& element, std::int32_t pid) const;
    std::set<std::uint32_t> leftoverWindows() const;
    // The window numbers of every tab of these groups.
    static std::set<std::uint32_t> windowsOf(const std::vector<core::TabGroup>& list);
    std::optional<Size> snappedCap(std::uint32_t window, Size want) const;
    Size expectedSize(std::uint32_t window, Size want) const;

    // ---- Forming and dissolving groups (EngineForming.cpp); refusals throw core::CorvaneError
    core::Uuid createGroup(const std::vector<std::uint32_t>& windows, int active,
                           const std::optional<std::vector<Size>>& sizes,
                           const std::optional<core::SavedSplit>& split,
                           const std::map<std::uint32_t, Point>& origins);
    void attach(const std::vector<std::uint32_t>& windows, const core::Uuid& id,
                const std::map<std::uint32_t, Point>& origins);
    std::pair<core::Tab, ax::AXWindow> checkGroupable(std::uint32_t window,
                                                      const std::vector<core::Win>& onScreen);
    void rememberOriginals(std::vector<core::Tab>& tabs);
    void detach(const core::Uuid& id, int index, std::optional<Point> to);
    void removeTab(int groupIndex, int tabIndex, std::optional<Rect> frame, const std::string& reason,
                   bool raise);
    void forgetWindow(const core::Tab& tab);

    // ---- Event dispatch (EngineEvents.cpp)
    void handle(const WindowWatch::Event& event);

    // ---- Tab switching (EngineSwitch.cpp)
    std::string switchTab(const core::Uuid& id, int index, std::optional<std::uint64_t> keyTime);
    void scheduleSwitchCheck(const core::Uuid& id);

    // ---- Layout and size fitting (EngineLayout.cpp), the placement pass (EnginePlacement.cpp)
    void layout(const core::Uuid& id, bool raise, int depth);
    void fitHidden(int groupIndex);
    bool learnMinSize(int groupIndex, const std::set<std::uint32_t>& late);
    void relayoutAll();
    void layoutSplit(const std::vector<int>& indices, const core::TabGroup& group,
                     const std::map<std::uint32_t, Rect>& snapshot, std::optional<int> right,
                     const std::vector<Rect>& frames, std::optional<Size> shownCap,
                     std::set<std::uint32_t>& late);
    bool acceptPaneSizes(int groupIndex);

    // ---- Tab bar synchronisation and diagnostics (EngineBar.cpp)
    void syncBar(const core::Uuid& id);
    void refreshBar(const core::Uuid& id, const core::TabGroup& group);
    std::string describeGroup(int groupIndex) const;
    double barExtraWidth(const core::TabGroup& group) const;

    // ---- Raising and waking (EngineRaise.cpp)
    void raise(const core::Uuid& id, bool rightOnTop);
    void wake(int groupIndex, int tabIndex, bool show);

    // ---- Echo watch after a switch (EngineEcho.cpp)
    void startEchoWatch(const core::Uuid& id);
    void echoTick();

    // ---- Waiting for the window server (EngineSync.cpp)
    std::vector<std::uint32_t> waitSync(const std::map<std::uint32_t, Rect>& frames,
                                        std::optional<std::uint32_t> front,
                                        const std::vector<std::uint32_t>& among);

    // ---- Frame and size setters (EngineSetters.cpp)
    std::set<std::uint32_t> applyFrames(const std::vector<std::pair<ax::AXWindow, Rect>>& jobs);
    std::set<std::uint32_t> applySizes(const std::vector<std::pair<ax::AXWindow, Size>>& jobs);

    // ---- Screen geometry (EngineScreens.cpp)
    static bool sameFrame(const Rect& a, const Rect& b);
    static bool stoppedNear(const Rect& a, const Rect& b);
    // The visible frame, in window-server coordinates, of the screen holding the rectangle's top edge; the
    // zero rectangle without screens.
    static Rect usableArea(const Rect& r);
    static std::vector<Rect> screenAreas();
    // The room a group anchored here has to the bottom-right of its screen's usable area, never below the
    // minimum room.
    static Size roomAt(Point anchor);

    // ---- Stalled applications and leftover tabs (EngineStalled.cpp)
    void probeStalled(std::int32_t pid);
    std::string restoreLeftovers();
    bool windowGone(const core::Tab& tab) const;

    // ---- Rechecks, switch check, relearn and settle (EngineChecks.cpp)
    void settle(const core::Uuid& id, bool adoptSize, std::chrono::nanoseconds delay);
    void scheduleRecheck(const core::Uuid& id);
    void recheckPlace(const core::Uuid& id);
    void checkAfterSwitch(const core::Uuid& id);
    void relearnLayout(const core::Uuid& id);

    // ---- Split view (EngineSplit.cpp); split refuses by throwing core::CorvaneError
    void split(const core::Uuid& id, int index);
    void toggleSplit(const core::Uuid& id);
    void unsplit(const core::Uuid& id);
    void setSplitOption(const core::Uuid& id, core::SplitOption option);
    // The strip's width above a group whose shown window stands at `frame`, both panes when side by side.
    double barWidth(const core::TabGroup& group, const Rect& frame) const;
    // The tab to show after resting tabs of the group woke without being shown.
    int activeAfterWake(int groupIndex);

    // ---- Tab and group commands (EngineCommands.cpp)
    void moveTab(const core::Uuid& id, int from, int to);
    void closeTab(const core::Uuid& id, int index);
    // Report texts, one line per tab put back.
    std::string ungroup(const core::Uuid& id);
    std::string ungroupAll();

    // ---- Tab marks (EngineMarks.cpp); unknown groups and indices are ignored
    void renameTab(const core::Uuid& id, int index, const std::optional<std::string>& name);
    void setTabColor(const core::Uuid& id, int index, std::optional<core::TabColor> color);
    void pinTab(const core::Uuid& id, int index, bool pinned);
    // Sets the marks of a re-formed group's tabs by position (an absent entry clears one); nothing when every
    // entry is absent. Pinned tabs are pinned through the pinning rule, so they stay a leading run.
    void applyMarks(const core::Uuid& id, const std::vector<std::optional<core::TabMark>>& marks);

    // ---- Group move from the strip (EngineGroupMove.cpp)
    void moveGroup(const core::Uuid& id, core::DragPhase phase, Point delta);
    void applyGroupMove();

    // ---- Diagnostics listing (EngineBar.cpp)
    std::string barLine(const TabBar& bar) const;
    static std::string serverText(const core::WindowInfo& record);
    std::string tabLine(int index, const core::Tab& tab, const core::TabGroup& group,
                        const std::vector<Rect>& frames, const std::vector<Size>& expected,
                        std::optional<int> right) const;

    // ---- Front check (EngineFront.cpp)
    void scheduleFrontCheck(std::chrono::nanoseconds delay);
    void checkFront(bool fromShown);

    // ---- Accessibility notifications (EngineNotifications.cpp)
    void handleAX(const std::string& name, std::int32_t pid, const platform::ax::ElementRef& element);

    // ---- Resting tabs (EngineRest.cpp)
    void markResting(core::Rest rest, const std::function<bool(const core::Tab&)>& which);
    // Every awake tab of the process.
    void markResting(std::int32_t pid, core::Rest rest);
    std::optional<int> awakePartner(core::PanePair pair, const core::TabGroup& group) const;

    // ---- Space check (EngineSpaces.cpp)
    void checkSpaces();
    bool leftFullScreen(int tabIndex, int groupIndex, const std::set<std::uint32_t>& here) const;

    // ---- Screens, wake and vanished windows (EngineVanished.cpp)
    void refitAfterScreens();
    // Removes the tabs whose windows are gone; answers whether it removed any. The windows of `onScreen`, a
    // window list just read, are known to be there and are not asked about again.
    bool pruneVanished(const std::vector<core::Win>& onScreen = {});

    // ---- Live follow of the shown tab (EngineFollow.cpp)
    void follow(const core::Uuid& id, bool adoptSize);
    void followHidden(const core::Uuid& id, const Rect& frame);
    void parkHidden(const core::TabGroup& group, const Rect& frame);

    // ---- Press tracking and live drag (EnginePress.cpp)
    void pressBegan(Point point);
    void pressTick();
    void pressEnded();
    void followStep(const core::Uuid& id);

    // ---- Extras (EngineExtras.cpp): the windows that could be grouped, and the strip's group commands
    std::set<std::uint32_t> groupedWindowIDs() const;
    // On-screen windows of other applications not in a group, front to back; every application when pids
    // is none. Each application is asked for its windows once; one that does not answer is stalled.
    std::vector<GroupableEntry> groupableWindows(const std::optional<std::set<std::int32_t>>& pids);
    // A window of the list that may be offered at all: at the normal layer, showing, in no group.
    static bool ungroupedShown(const core::Win& win, const std::set<std::uint32_t>& grouped);
    // The windows a window picker offers, front to back, less those of the excluded applications.
    std::vector<ui::WindowCandidate> pickerCandidates(const core::BundleIDSet& excluded);
    // The front application's name and its groupable windows when it has two or more.
    std::optional<std::pair<std::string, std::vector<std::uint32_t>>>
    frontAppCandidates(const core::BundleIDSet& excluded);
    void minimizeGroup(const core::Uuid& id);
    void unmarkMinimized(const core::Uuid& id, const std::set<std::uint32_t>& windows);
    void recheckMinimized(const core::Uuid& id, const std::set<std::uint32_t>& asked);
    // `display` is the screen's number.
    void moveGroupToDisplay(const core::Uuid& id, std::uint32_t display);

    // ---- Saved groups (EnginePresets.cpp)
    // Saves the group under the name once its documents are checked off the main thread; a group that is
    // gone saves nothing.
    void savePreset(const core::Uuid& id, const std::string& name);
    // The group as a new saved group, with its tabs' processes in strip order; nothing when it is gone.
    std::optional<std::pair<core::Preset, std::vector<std::int32_t>>>
    presetFromGroup(const core::Uuid& id, const std::string& name);
    // The first group that already shows the saved group, by equal titles and documents.
    std::optional<core::Uuid> groupShowing(const core::Preset& preset) const;
    // The groupable windows on screen of the running applications with those bundle identifiers, as the
    // matcher of saved groups takes them, with their documents.
    std::vector<core::LiveWindow> presetLiveWindows(const std::set<std::string>& bundleIDs,
                                                    const std::set<std::string>& excluded);

    // ---- Fields. Main-thread state; other components read groups, bars, windows and stalled, the shell
    // writes perTabSize and appends to leftovers, owners set the callbacks.
    std::vector<core::TabGroup> groups;
    std::map<core::Uuid, std::shared_ptr<TabBar>> bars;
    std::map<std::uint32_t, ax::AXWindow> windows;
    std::shared_ptr<WindowWatch> watch;
    // Application icons and names, shared with the bars, the window pickers and the tab finder.
    const std::shared_ptr<AppInfoCache> apps;
    // The saved groups, shared with the shell's status menu.
    const std::shared_ptr<SavedPresets> presets = std::make_shared<SavedPresets>();
    ax::ActivateMode activate = ax::ActivateMode::ns;
    core::HiddenMode hiddenMode = core::HiddenMode::park;
    bool perTabSize = false;
    bool followLive = true;
    bool useSync = true;
    bool parallelSizes = true;
    double syncLimitMs = 200;
    std::function<void(const ax::AXWindow&)> onWindowCreated;
    std::function<void()> onSave;
    std::function<void(const core::TabGroup&)> onWindowGone;
    std::function<void(const core::Uuid&, const std::shared_ptr<TabBar>&)> onBarCreated;
    std::function<void()> onChange;
    std::deque<std::string> events;
    std::uint64_t oursUntil = 0;
    std::map<std::uint32_t, std::uint64_t> sentAt;
    std::optional<Raised> switchRaised;
    std::optional<core::Uuid> dragging;
    bool followBusy = false;
    std::optional<std::pair<core::Uuid, Rect>> followWant;
    std::map<core::Uuid, std::shared_ptr<platform::dispatch::WorkItem>> settleWork;
    std::shared_ptr<platform::dispatch::WorkItem> frontWork;
    std::set<std::int32_t> stalled;
    std::vector<core::TabGroup> leftovers;
    core::ClosedTabs closed{32};
    std::uint64_t screensUntil = 0;
    std::set<core::Uuid> relearn;
    std::shared_ptr<platform::dispatch::WorkItem> titleSave;
    std::optional<EchoWatch> echoWatch;
    std::shared_ptr<platform::dispatch::TimerSource> echoTimer;
    std::map<core::Uuid, std::uint32_t> lastRight;
    std::map<core::Uuid, Recheck> recheck;
    std::set<core::Uuid> recheckLater;
    std::map<std::uint32_t, Rect> misplaced;
    std::map<std::uint32_t, Snap> snapped;
    int relayouts = 0;
    bool verbose = false;
    std::optional<Rect> followed;
    std::map<std::uint32_t, HiddenFollow> hiddenFollow;
    std::set<std::uint32_t> touched;
    std::optional<Press> press;
    std::shared_ptr<platform::dispatch::TimerSource> pressTimer;
    std::optional<GroupMove> groupMove;
    std::map<core::Uuid, std::uint64_t> pairPending;
    std::set<core::Uuid> pairWasShown;
    std::set<core::Uuid> pairFronted;
    // A park of hidden tabs asked for while a batch ran: it starts when that batch completes.
    std::optional<std::pair<core::Uuid, Rect>> parkWant;
    // Writes the state file, keeping each group's text until the group changes.
    core::StateFileWriter stateFile;

private:
    // Windows that passed the groupability check, with their handles, origins applied.
    struct Joining {
        std::vector<core::Tab> tabs;
        std::vector<ax::AXWindow> handles;
    };

    explicit Engine(TabBarFactory bars);

    Joining joining(const std::vector<std::uint32_t>& windows, const std::map<std::uint32_t, Point>& origins);
    void watchAll(const Joining& joined);

    // oursUntil moved to at least now plus the echo period.
    void bumpOurs();
    // Runs fn on the main queue after the delay while the engine lives.
    void later(std::chrono::nanoseconds delay, std::function<void(Engine&)> fn);
    // The planned switch of group gi to tab n; its result line without a remark.
    std::string runPlan(int gi, int n, std::optional<std::uint64_t> keyTime);
    // What the probe learned: the application answers again, or has gone.
    void probeAnswered(std::int32_t pid, bool answers);
    // An application ended: its tabs leave their groups and the leftovers.
    void appEnded(std::int32_t pid);
    // An application was shown again: its hidden tabs wake.
    void appShown(std::int32_t pid);
    // Caches the handle of a window joining a group and watches it for destruction and title changes.
    void watchWindow(const core::Tab& tab, const ax::AXWindow& handle);
    // The cached handle, else the window looked up again (an application that does not answer is stalled).
    std::optional<ax::AXWindow> lookUp(const core::Tab& tab);
    // A tab whose window is not back at its frame from before grouping, kept for a later retry.
    void keepLeftover(const core::Tab& tab, Point anchor);
    // Orders the group's bar out and lets go of it on a later turn of the main queue.
    void retireBar(const core::Uuid& id);
    // Marks the pids that did not answer, logging and probing each newly stalled one once.
    void stallAll(const std::vector<std::int32_t>& pids);
    // Runs one request per handle (skipping stalled applications), in parallel when allowed; stalls the
    // applications that did not answer, records the send time of every window written and returns them.
    std::set<std::uint32_t> applyBatch(const std::vector<ax::AXWindow>& handles,
                                       const std::function<platform::ax::Error(std::size_t)>& request);
    // Remembers (or forgets) the size a window stopped at when asked for want's size, confirmed by the
    // window's own report.
    void recordSnap(std::uint32_t window, const Rect& want, const Rect& seen);
    // A window server snapshot of the group's on-screen windows as window number -> rectangle, the frontmost
    // entry winning.
    std::map<std::uint32_t, Rect> snapshotRects(const core::TabGroup& group);
    static std::vector<std::uint32_t> windowIDs(const core::TabGroup& group);
    // A group ended or a window left it: a press, drag or group move it was the subject of ends with it.
    void endMoves(std::optional<core::Uuid> group, std::optional<std::uint32_t> window);
    // The completion of a hidden-tab batch on the main queue: the pending park first, then the newest want.
    void followBatchDone(const core::Uuid& id, const Rect& applied);
    // The completion of one group-move step on the main queue.
    void groupMoveStepDone(const core::Uuid& id);
    void stopPressTimer();
    // The window server's layer-0 windows, front to back.
    std::vector<core::Win> frontWindows();
    // Reads them every millisecond until the first window of another process passes `arrived` or the limit
    // has passed; the last list read.
    std::vector<core::Win> waitForFront(std::vector<core::Win> list,
                                        const std::function<bool(const core::Win&)>& arrived,
                                        std::chrono::nanoseconds limit);
    // The press timer at the period, first firing one period from now (or now when `now`).
    void armPressTimer(std::chrono::nanoseconds period, bool now);

    TabBarFactory barFactory_;
    // The window list as the main thread reads it again and again (the front check, the sync steps): the
    // entries that did not change are not decoded again.
    core::WindowListCache windowList_;
};

} // namespace corvane::app
