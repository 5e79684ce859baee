// The README's first scenario, played on the real programs as a user would: a desk with the default scene,
// Corvane with its watchdog, two windows grouped by dragging one onto the other, the tabs switched by a
// click, by the shortcut and from the status menu, and Corvane killed so that the watchdog puts every window
// back. One line per step says what it saw; a snapshot follows every step. The exit status is 1 when a step
// did not show what it should, 2 when the programs could not be started.
//
//   corvane-scenario [--desk PATH] [--corvane PATH] [--out FOLDER]
#include "tools/scenario/DeskRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvane::tools::DeskRun;
using corvane::tools::eventually;
using nlohmann::json;

#ifndef CORVANE_SCENARIO_DESK
// A build can define this to a fixed path; otherwise the bare program name is used. `--desk` in
// main replaces it at run time.
#define CORVANE_SCENARIO_DESK "corvane-desk"
#endif
#ifndef CORVANE_SCENARIO_CORVANE
#define CORVANE_SCENARIO_CORVANE "Corvane"
#endif

// The default scene's two browser windows: the front one is dragged onto the one on the second display.
constexpr int dragged = 201;
// Window numbers in the default scene. The scenario only works against that scene, because
// startDesk is called without one.
constexpr int target = 202;
// Digit 2 with option: the shortcut for the second tab.
constexpr const char* digitTwo = "19";

// A point in desk coordinates, sent to `ctl` as text through number().
struct Point {
    double x = 0;
    double y = 0;
};

// Uses %g, which keeps at most six significant digits and drops a trailing ".0". For example,
// 512.0 gives "512", 12.5 gives "12.5" and 1234567 gives "1.23457e+06". The 32-byte buffer is
// large enough for any %g output of a double.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A frame with x 0, y 25, width 800 and height 600 prints as "(0, 25, 800 x 600)". Each field is
// read as a double.
std::string frameText(const json& frame) {
    return "(" + number(frame["x"]) + ", " + number(frame["y"]) + ", " + number(frame["width"]) + " x " +
           number(frame["height"]) + ")";
}

// The steps share state and must run in a fixed order. start sets app_, dragAndHold sets grab_ and
// drop_, letGo sets strip_, and play fills originals_ before any of them. That is why play chains
// the steps with && and never runs one alone.
class Scenario {
public:
    // Members are initialised in declaration order, so run_ is built first, while `out` and `desk`
    // still hold their values. `desk` is copied into run_ and only then moved into desk_. Moving
    // `out` into out_ happens after `out / "run"` has been computed.
    Scenario(fs::path desk, fs::path corvane, fs::path out, bool viewer)
        : run_(desk, std::move(corvane), out / "run"), out_(std::move(out)), desk_(std::move(desk)),
          showViewer_(viewer) {}

    // Returns 2 if the desk never answers, 1 if any step fails and 0 otherwise. The snapshot list
    // and the hand-driven part run even after a failed step.
    int play() {
        if (!run_.startDesk()) {
            std::cout << "The desk did not start: " << corvane::tools::readText(run_.folder / "desk.out")
                      << '\n';
            return 2;
        }
        if (showViewer_) {
            openViewer();
        }
        // Frames are recorded before Corvane starts, keyed by window number. Windows marked "own"
        // are skipped. killAndRestore later compares the desk against exactly these frames.
        for (const auto& w : run_.windows()) {
            if (!w.value("own", false)) {
                originals_[w["number"]] = w["frame"];
            }
        }
        // Short-circuiting stops at the first failed step. A failed step still prints its line and
        // takes its snapshot inside step().
        const bool ok = start() && dragAndHold() && letGo() && clickOtherTab() && shortcut() &&
                        statusMenu() && killAndRestore();
        std::cout << "\nSnapshots:\n";
        for (const auto& picture : pictures_) {
            std::cout << "  " << picture.string() << '\n';
        }
        // Corvane's first start in this run writes corvane-1.out, and that start is the one the
        // steps drive.
        if (!ok) {
            std::cout
                << "\nThe scenario stopped at a step that did not show what it should. Corvane's output: "
                << (run_.folder / "corvane-1.out").string()
                << ", its log: " << (run_.logFolder() / "Corvane.log").string() << '\n';
        }
        carryOnByHand();
        return ok ? 0 : 1;
    }

private:
    // The desk's live viewer on the user's screen: the environment that names the screen, not the offscreen
    // one the programs draw with.
    void openViewer() {
        // Works on a copy, so run_.env stays as it is for later Corvane starts. The platform
        // override is removed so the viewer uses its default platform. Each display variable set
        // in this process is then passed on.
        auto env = run_.env;
        std::erase_if(env, [](const std::string& e) { return e.starts_with("QT_QPA_PLATFORM="); });
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR"}) {
            if (const char* value = std::getenv(name)) {
                env.push_back(std::string(name) + "=" + value);
            }
        }
        viewer_ = std::make_unique<corvane::tools::Child>(
            std::vector<std::string>{desk_.string(), "view", "--socket", run_.socket.string()}, env,
            run_.folder / "viewer.out");
    }

    // While the viewer is open the desk stays, with Corvane started again on it, until the user closes it.
    void carryOnByHand() {
        // Returns at once when --viewer was not given or the user has already closed the viewer.
        if (!viewer_ || !viewer_->running()) {
            return;
        }
        // After a full run, app_ was killed in the last step. After a failed start, it may never
        // have run. Either way, a fresh Corvane is started so the user has one to work with.
        if (!app_ || !app_->running()) {
            app_ = run_.startCorvane();
        }
        std::cout
            << "\nThe desk stays open in its viewer with Corvane on it: carry on by hand (drag a window "
               "onto another, hold, let go). Close the viewer to end.\n"
            << std::flush;
        // Blocks with no time limit, checking every 200 ms, until the viewer process ends.
        while (viewer_->running()) {
            std::this_thread::sleep_for(200ms);
        }
    }

    // One line for the step; a snapshot after it.
    bool step(const std::string& name, bool passed, const std::string& saw) {
        // The counter gives each file a sortable two-digit prefix. The second step, for example,
        // writes "02-drop-preview.png". The snapshot is taken whether the step passed or not.
        ++steps_;
        const auto picture =
            out_ / (std::string(steps_ < 10 ? "0" : "") + std::to_string(steps_) + "-" + name + ".png");
        run_.ctl({"snapshot", picture.string()});
        pictures_.push_back(picture);
        std::cout << (passed ? "ok   " : "FAIL ") << steps_ << ". " << saw << '\n' << std::flush;
        return passed;
    }

    // find returns null for a missing window. Indexing that non-const null with operator[] yields
    // null, so a vanished window gives a null frame instead of throwing.
    json frameOf(int number) { return DeskRun::find(run_.windows(), number)["frame"]; }

    // The group's state as the state file holds it: its tabs' windows and the active index.
    std::optional<std::pair<std::vector<int>, int>> group() {
        const auto state = run_.stateFile();
        if (!state || !(*state)["groups"].is_array() || (*state)["groups"].size() != 1) {
            return std::nullopt;
        }
        const auto& g = (*state)["groups"][0];
        std::vector<int> tabs;
        for (const auto& tab : g["tabs"]) {
            tabs.push_back(tab["windowID"]);
        }
        return std::make_pair(tabs, g.value("active", -1));
    }

    // The bounds check keeps an index of -1 or one past the tab list from counting as a match.
    bool activeIs(int window) {
        const auto g = group();
        return g && g->second >= 0 && std::size_t(g->second) < g->first.size() &&
               g->first[g->second] == window;
    }

    // The window in front of the other of the two.
    int frontOfTheTwo() {
        for (const auto& w : run_.windows()) {
            const int n = w["number"];
            if (n == dragged || n == target) {
                return n;
            }
        }
        return 0;
    }

    // Press and release at the same point, with no movement between them.
    void click(Point at) {
        run_.ctl({"mouse-down", number(at.x), number(at.y)});
        run_.ctl({"mouse-up", number(at.x), number(at.y)});
    }

    // The time is measured from launch until the status item shows up, with a limit of 20 s. After
    // that, the watchdog's log must contain its start marker within 10 s.
    bool start() {
        const auto began = std::chrono::steady_clock::now();
        app_ = run_.startCorvane();
        json item;
        const bool shown = eventually(
            [&] {
                item = run_.statusItem(app_->pid());
                return !item.is_null();
            },
            20s);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        const bool watched =
            eventually([&] { return run_.guardianLog().find(" 감시 시작") != std::string::npos; }, 10s);
        // Only the first of this user's CorvaneGuardian processes is reported. Whether one exists
        // does not affect pass or fail; only the log marker does.
        const auto guardians = DeskRun::processesNamed("CorvaneGuardian");
        std::string saw = "Corvane started (pid " + std::to_string(app_->pid()) + ")";
        saw += shown ? "; its status item is in the menu bar at " + frameText(item["frame"]) + " after " +
                           std::to_string(took.count()) + " ms"
                     : "; no status item appeared";
        saw +=
            watched
                ? "; its watchdog CorvaneGuardian runs" +
                      std::string(guardians.empty() ? "" : " (pid " + std::to_string(guardians.front()) + ")")
                : "; no watchdog started";
        return step("start", shown && watched, saw);
    }

    // The grab point is 300 px in from the left edge and 12 px below the top, inside the title
    // bar. For a frame at (100, 50) this gives (400, 62). The drop point uses 200 px on the
    // target. --no-release leaves the button down so the preview can be seen, and letGo releases
    // it.
    bool dragAndHold() {
        const auto from = frameOf(dragged);
        const auto onto = frameOf(target);
        grab_ = {double(from["x"]) + 300, double(from["y"]) + 12};
        drop_ = {double(onto["x"]) + 200, double(onto["y"]) + 12};
        std::vector<std::string> drag{
            "drag", number(grab_.x), number(grab_.y), number(drop_.x), number(drop_.y), "--steps",
            "12",   "--hold",        "1000",          "--no-release"};
        // Paced like a hand when the desk knows how.
        if (run_.ctl({"help"}).out.find("--duration") != std::string::npos) {
            // --duration is added only when the desk's help text mentions it, so older desks still
            // accept the command.
            drag.insert(drag.end(), {"--duration", "400"});
        }
        const auto r = run_.ctl(drag);
        json preview;
        // The preview counts as shown only when one of Corvane's on-screen windows has exactly the
        // target's frame. If ctl itself failed, no waiting happens.
        const bool shown =
            r.status == 0 && eventually(
                                 [&] {
                                     for (const auto& w : run_.windowsOf(app_->pid())) {
                                         if (w["frame"] == onto && w.value("onScreen", false)) {
                                             preview = w;
                                             return true;
                                         }
                                     }
                                     return false;
                                 },
                                 6s);
        return step("drop-preview", shown,
                    shown ? "Dragged \"" + std::string(DeskRun::find(run_.windows(), dragged)["title"]) +
                                "\" by its title bar onto \"" +
                                std::string(DeskRun::find(run_.windows(), target)["title"]) +
                                "\" and held: Corvane's drop preview covers it at " + frameText(onto)
                          : "Dragged and held, but no drop preview covered the target " + frameText(onto) +
                                (r.status ? " (" + r.err + ")" : ""));
    }

    // The target's frame is read before the drop finishes so the strip can be checked against it.
    bool letGo() {
        run_.ctl({"mouse-up", number(drop_.x), number(drop_.y)});
        json strip;
        const auto onto = frameOf(target);
        const bool grouped = eventually(
            [&] {
                const auto g = group();
                // Three things must hold together. The single group must have two tabs, and both
                // windows must share one frame.
                if (!g || g->first.size() != 2 || frameOf(dragged) != frameOf(target)) {
                    return false;
                }
                for (const auto& w : run_.windowsOf(app_->pid())) {
                    const auto& f = w["frame"];
                    // The strip is an on-screen Corvane window 30 px tall that sits directly above
                    // the target. With the target at y = 100, the strip is at y = 70.
                    if (w.value("onScreen", false) && f["height"] == 30.0 &&
                        double(f["y"]) + 30 == double(onto["y"])) {
                        strip = w;
                        return true;
                    }
                }
                return false;
            },
            5s);
        // Stays null if no strip formed. The later steps that read it only run when this step
        // passed.
        strip_ = strip["frame"];
        return step("grouped", grouped,
                    grouped ? "Let go: the two windows share one frame " + frameText(onto) +
                                  " with a tab strip above it at " + frameText(strip_)
                            : "Let go, but no group of the two with a strip formed");
    }

    bool clickOtherTab() {
        const auto g = group();
        if (!g) {
            return step("click-tab", false, "No group to click in");
        }
        // The strip lays its tabs out from the left in group order; the first cell is at its left end.
        const int shownBefore = g->first[std::size_t(g->second)];
        const int other = shownBefore == dragged ? target : dragged;
        const int otherIndex = g->first[0] == other ? 0 : 1;
        // Each tab cell is taken as 110 px wide. The click lands 50 px into the cell and 15 px
        // down, the middle of the 30 px strip. With the strip at (100, 70) and the other tab at
        // index 1, the click is at (260, 85).
        click({double(strip_["x"]) + 50 + otherIndex * 110.0, double(strip_["y"]) + 15});
        // Both the state file and the real stacking order must agree that the other window is in
        // front.
        const bool switched = eventually([&] { return activeIs(other) && frontOfTheTwo() == other; }, 3s);
        return step("click-tab", switched,
                    switched
                        ? "Clicked the other tab: \"" +
                              std::string(DeskRun::find(run_.windows(), other)["title"]) + "\" is in front"
                        : "Clicked the other tab, but its window did not come to the front");
    }

    bool shortcut() {
        const auto g = group();
        // The tab at index 1 is the one the option-digit-2 shortcut should show. If there is no
        // group, 0 is used and the step fails without waiting.
        const int second = g ? g->first.at(1) : 0;
        // The modifier is held only around the key and then cleared to none, so later clicks carry
        // no option flag.
        run_.ctl({"flags", "option"});
        run_.ctl({"key", digitTwo});
        run_.ctl({"flags", "none"});
        const bool switched =
            g && eventually([&] { return activeIs(second) && frontOfTheTwo() == second; }, 3s);
        return step("shortcut", switched,
                    switched
                        ? "Pressed ⌥2: the second tab, \"" +
                              std::string(DeskRun::find(run_.windows(), second)["title"]) + "\", is in front"
                        : "Pressed ⌥2, but the second tab did not come to the front");
    }

    // The open menu's window and its item titles.
    std::optional<std::pair<int, std::vector<std::string>>> openMenu(int excluding = 0) {
        for (const auto& w : run_.windowsOf(app_->pid())) {
            const int n = w["number"];
            if (n == excluding || !w.value("onScreen", false)) {
                continue;
            }
            const auto described = run_.window(n);
            // A client's own window describes what it shows, a menu its items, as tagged values ("d" a
            // dictionary).
            const auto shows = described.value("description", json::object()).value("d", json::object());
            if (shows.contains("items") && shows["items"].is_array()) {
                std::vector<std::string> titles;
                for (const auto& item : shows["items"]) {
                    // An item with no title gives an empty string, which keeps the indexes
                    // matching the menu's item positions.
                    titles.push_back(item.value("d", json::object()).value("title", ""));
                }
                return std::make_pair(n, titles);
            }
        }
        return std::nullopt;
    }

    bool statusMenu() {
        const auto item = run_.statusItem(app_->pid());
        const auto g = group();
        if (item.is_null() || !g) {
            return step("status-menu", false, "No status item or no group to choose from");
        }
        const int first = g->first.at(0);
        const auto& f = item["frame"];
        // Clicks the centre of the status item. A frame at (900, 0) that is 24 wide and 22 tall
        // gives (912, 11).
        click({double(f["x"]) + double(f["width"]) / 2, double(f["y"]) + double(f["height"]) / 2});
        std::optional<std::pair<int, std::vector<std::string>>> menu;
        // The result of eventually is not used; `menu` itself shows whether a menu opened.
        eventually([&] { return (menu = openMenu()).has_value(); }, 3s);
        if (!menu) {
            return step("status-menu", false, "Clicked the status item, but no menu opened");
        }
        // The group's item holds its tabs; the shown tab's title names the group.
        const auto title =
            std::string(DeskRun::find(run_.windows(), g->first.at(std::size_t(g->second)))["title"]);
        std::size_t index = 0;
        // `rfind(..., 0) == 0` is a prefix test on the first 20 bytes of the shown tab's title, or
        // the whole title if it is shorter. The first matching item wins.
        while (index < menu->second.size() && menu->second[index].rfind(title.substr(0, 20), 0) != 0) {
            ++index;
        }
        if (index == menu->second.size()) {
            return step("status-menu", false, "The status menu lists no item for the group");
        }
        // Chooses by menu window number and item index, not by position on the screen.
        run_.ctl({"choose", std::to_string(menu->first), std::to_string(index)});
        std::optional<std::pair<int, std::vector<std::string>>> tabs;
        // Skips the outer menu, which is still open, so only a newly opened list of tabs counts.
        eventually([&] { return (tabs = openMenu(menu->first)).has_value(); }, 3s);
        if (!tabs) {
            return step("status-menu", false, "The group's item opened no list of its tabs");
        }
        // An extra snapshot outside the step count. Its name sorts just before step 6's own
        // "06-status-menu.png", because '-' comes before '.'.
        run_.ctl({"snapshot", (out_ / "06-status-menu-open.png").string()});
        pictures_.push_back(out_ / "06-status-menu-open.png");
        // Index 0 in the tab list is expected to be the group's first tab, the `first` checked
        // below.
        run_.ctl({"choose", std::to_string(tabs->first), "0"});
        const bool switched = eventually([&] { return activeIs(first) && frontOfTheTwo() == first; }, 3s);
        return step("status-menu", switched,
                    switched
                        ? "Opened the status menu (" + std::to_string(menu->second.size()) +
                              " items) and chose the group's first tab: \"" +
                              std::string(DeskRun::find(run_.windows(), first)["title"]) + "\" is in front"
                        : "Chose the first tab from the status menu, but it did not come to the front");
    }

    bool killAndRestore() {
        // SIGKILL gives Corvane no chance to tidy up, so any restoring can only come from the
        // watchdog. wait reaps the process for up to 5 s.
        app_->signal(SIGKILL);
        app_->wait(5s);
        const bool restored = eventually(
            [&] {
                // The watchdog's log must contain its restore-all marker. In addition, every
                // recorded window must be back on its exact original frame.
                if (run_.guardianLog().find("] 모두 되돌림") == std::string::npos) {
                    return false;
                }
                const auto list = run_.windows();
                for (const auto& [n, frame] : originals_) {
                    // A window missing from the list yields a null frame, which never equals a
                    // recorded one.
                    if (DeskRun::find(list, n)["frame"] != frame) {
                        return false;
                    }
                }
                return true;
            },
            10s);
        return step("killed", restored,
                    restored ? "Killed Corvane with SIGKILL: the watchdog put every window back (\"" +
                                   std::string(DeskRun::find(run_.windows(), dragged)["title"]) + "\" at " +
                                   frameText(frameOf(dragged)) + ")"
                             : "Killed Corvane with SIGKILL, but not every window came back to its frame");
    }

    DeskRun run_;
    fs::path out_;
    fs::path desk_;
    bool showViewer_ = false;
    // Set only with --viewer. Whether it still runs decides whether carryOnByHand waits.
    std::unique_ptr<corvane::tools::Child> viewer_;
    // The current Corvane process. Replacing or dropping the pointer kills it if it still runs.
    std::unique_ptr<corvane::tools::Child> app_;
    // Frames of the windows not marked "own", as they were before Corvane started.
    std::map<int, json> originals_;
    std::vector<fs::path> pictures_;
    int steps_ = 0;
    Point grab_;
    Point drop_;
    // The tab strip's frame found in letGo, used to place the click on a tab.
    json strip_;
};

} // namespace

// --viewer takes no value. --desk, --corvane and --out each need a following argument. An unknown
// option, or one missing its value, prints usage and exits with 2, the same code as a failed
// start.
int main(int argc, char** argv) {
    fs::path desk = CORVANE_SCENARIO_DESK;
    fs::path corvane = CORVANE_SCENARIO_CORVANE;
    fs::path out = fs::temp_directory_path() / "corvane-scenario";
    bool viewer = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool valued = option == "--desk" || option == "--corvane" || option == "--out";
        if (option == "--viewer") {
            viewer = true;
        } else if (valued && i + 1 < argc) {
            (option == "--desk" ? desk : option == "--corvane" ? corvane : out) = argv[++i];
        } else {
            std::cerr << "usage: corvane-scenario [--desk PATH] [--corvane PATH] [--out FOLDER] [--viewer]\n";
            return 2;
        }
    }
    // Filesystem errors are ignored. Old .png files directly in the output folder are removed so
    // this run's snapshots are not mixed with earlier ones. Subfolders, such as the run folder,
    // are left alone.
    std::error_code ignored;
    fs::create_directories(out, ignored);
    for (const auto& entry : fs::directory_iterator(out, ignored)) {
        if (entry.path().extension() == ".png") {
            fs::remove(entry.path(), ignored);
        }
    }
    return Scenario(desk, corvane, out, viewer).play();
}
