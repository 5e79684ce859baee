// The watchdog as a real program: a desk serves one desktop, a stand-in process plays the application, the
// watchdog waits for it, and the stand-in is killed. Everything is checked through `corvane-desk ctl`.
#if defined(CORVANE_DESK_BIN) && defined(CORVANE_GUARDIAN_BIN)

#include "tools/scenario/DeskRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Upper bound for every wait in these tests: polled conditions, children run through run(), and
// the guardian's exit.
constexpr auto waitLimit = 30s;

using corvane::tools::Child;
using corvane::tools::readText;

// Forwards to the shared helper so the lambdas below get the 30 s default; the desk start-up check
// passes its own 20 s.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = waitLimit) {
    return corvane::tools::eventually(condition, limit);
}

// Result of one child run: its exit status, or -1 when wait gives none within waitLimit, plus
// everything it wrote to stdout and stderr.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class GuardianEndToEnd : public ::testing::Test {
protected:
    // Each test gets a fresh temporary root holding a home folder, the desk socket and every
    // child's output files, so state.json and guardian.log land under it rather than in the user's
    // home.
    void SetUp() override {
        char pattern[] = "/tmp/corvane-guardian-e2e-XXXXXX";
        // mkdtemp replaces the XXXXXX in pattern in place, so root takes the created directory's
        // name; on failure the assert ends SetUp before any child starts.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        home = root / "home";
        // The data folder must exist before writeState can rename a file into it.
        fs::create_directories(home / "Library" / "Application Support" / "Corvane");
        socket = root / "desk.sock";
        // Every child gets only this environment: HOME and CORVANE_DESK point it at the temporary
        // tree, PATH is fixed, and leak reports are turned off for AddressSanitizer builds.
        env = {"HOME=" + home.string(), "CORVANE_DESK=" + socket.string(), "QT_QPA_PLATFORM=offscreen",
               "PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0"};
        desk = std::make_unique<Child>(std::vector<std::string>{CORVANE_DESK_BIN, "serve", "--socket",
                                                                socket.string(), "--scene",
                                                                CORVANE_GUARDIAN_SCENE},
                                       env, root / "desk.out", root / "desk.err");
        // The desk counts as ready once a ctl ping exits 0; if that never happens within 20 s, the
        // desk's stderr is printed with the failure.
        ASSERT_TRUE(eventually([&] { return ctl({"ping"}).status == 0; }, 20s))
            << readText(root / "desk.err");
        // The application: any process that lives until it is killed.
        app = std::make_unique<Child>(std::vector<std::string>{"/bin/sleep", "600"}, env, "/dev/null",
                                      "/dev/null");
        // Kept so tests can still name the pid after killApp has reaped the process.
        appPid = app->pid();
    }

    // Stops the children in reverse order of start, the desk last with SIGTERM and up to 10 s to
    // exit, then deletes the temporary tree, discarding any removal error so TearDown does not
    // throw.
    void TearDown() override {
        guardian.reset();
        app.reset();
        if (desk) {
            desk->signal(SIGTERM);
            desk->wait(10s);
        }
        desk.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path dataFolder() const { return home / "Library" / "Application Support" / "Corvane"; }
    fs::path stateFile() const { return dataFolder() / "state.json"; }
    std::string guardianLog() const { return readText(dataFolder() / "guardian.log"); }

    Outcome run(std::vector<std::string> argv) {
        // The counter is shared by every run in the process, so each call gets its own pair of
        // files, e.g. run1.out and run1.err, then run2.out and run2.err.
        static int n = 0;
        const auto out = root / ("run" + std::to_string(++n) + ".out");
        // Reads n without incrementing it, so the .err file carries the same number as the .out
        // file.
        const auto err = root / ("run" + std::to_string(n) + ".err");
        Child p(argv, env, out, err);
        Outcome r;
        r.status = p.wait(waitLimit).value_or(-1);
        r.out = readText(out);
        r.err = readText(err);
        return r;
    }

    // Sends one ctl command to this test's desk, e.g. ctl({"window", "101"}) runs the desk binary
    // as ctl --socket <root>/desk.sock window 101.
    Outcome ctl(std::vector<std::string> args) {
        std::vector<std::string> argv{CORVANE_DESK_BIN, "ctl", "--socket", socket.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return run(std::move(argv));
    }

    // Parsing with exceptions off yields a discarded value on bad output, so a failed query shows
    // up as a failed comparison instead of a throw.
    json window(int number) {
        const Outcome r = ctl({"window", std::to_string(number)});
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out, nullptr, false);
    }

    // Builds the same JSON shape the desk reports, so it compares directly with
    // window(n)["frame"].
    static json frame(double x, double y, double w, double h) {
        return {{"x", x}, {"y", y}, {"width", w}, {"height", h}};
    }

    // A group of the given tabs, each (pid, window, bundle, frame from before grouping).
    struct TabSpec {
        int pid;
        int window;
        std::string bundle;
        std::array<double, 4> original;
    };
    // Each tab's original frame is stored as [[x, y], [width, height]] and its size as [width,
    // height]; the first tab is active and every group gets the same anchor.
    static json group(const std::vector<TabSpec>& tabs, const char* id) {
        json list = json::array();
        for (const auto& t : tabs) {
            list.push_back({{"pid", t.pid},
                            {"windowID", t.window},
                            {"bundleID", t.bundle},
                            {"title", ""},
                            {"original", {{t.original[0], t.original[1]}, {t.original[2], t.original[3]}}},
                            {"size", {t.original[2], t.original[3]}}});
        }
        return {{"id", id}, {"tabs", list}, {"active", 0}, {"anchor", {300.0, 200.0}}};
    }

    // The file is written under a temporary name in the same folder and renamed over state.json,
    // so a guardian reading at any moment sees either the old file or the whole new one.
    void writeState(int owner, const json& groups) {
        const auto temporary = dataFolder() / ".state.json.tmp";
        std::ofstream(temporary) << json{{"zarnPID", owner}, {"groups", groups}}.dump();
        fs::rename(temporary, stateFile());
    }

    // Returns only after the log shows the start line, so a following killApp cannot happen before
    // the guardian is watching the process.
    void startGuardian() {
        guardian =
            std::make_unique<Child>(std::vector<std::string>{CORVANE_GUARDIAN_BIN, std::to_string(appPid)},
                                    env, root / "guardian.out", root / "guardian.err");
        ASSERT_TRUE(eventually([&] { return guardianLog().find(" 감시 시작") != std::string::npos; }))
            << readText(root / "guardian.err");
    }

    void killApp() {
        app->signal(SIGKILL);
        app->wait(waitLimit);
    }

    bool logHas(const std::string& text) const { return guardianLog().find(text) != std::string::npos; }

    fs::path root, home, socket;
    std::vector<std::string> env;
    std::unique_ptr<Child> desk, app, guardian;
    int appPid = 0;
};

TEST_F(GuardianEndToEnd, PutsEveryWindowBackWhenTheApplicationIsKilled) {
    // Two groups: notes with windows 101 and 102, mail with 201; window 102's original x of -3000
    // lies off every display.
    writeState(appPid, json::array({group({{501, 101, "com.example.notes", {100, 100, 400, 300}},
                                           {501, 102, "com.example.notes", {-3000, 50, 500, 400}}},
                                          "2F1A7C1E-0B7B-4C55-9E52-6A8E3F2D1C01"),
                                    group({{502, 201, "com.example.mail", {200, 150, 600, 450}}},
                                          "2F1A7C1E-0B7B-4C55-9E52-6A8E3F2D1C02")}));
    startGuardian();
    killApp();

    // Exit status 0 means the guardian restored every tab and stopped.
    ASSERT_EQ(guardian->wait(waitLimit), 0) << readText(root / "guardian.err");
    EXPECT_EQ(window(101)["frame"], frame(100, 100, 400, 300));
    // Off every display: brought onto the screen, 40 right of and 30 below its usable area's corner.
    EXPECT_EQ(window(102)["frame"], frame(40, 55, 500, 400));
    EXPECT_EQ(window(201)["frame"], frame(200, 150, 600, 450));

    const std::string log = guardianLog();
    const std::string pid = std::to_string(appPid);
    // Each expected line starts at the bracket that closes the log prefix, so it matches whatever
    // the timestamp and guardian pid; frames are logged with one decimal.
    for (const std::string& line :
         {"] 본체 " + pid + " 감시 시작\n", "] 본체 " + pid + " 끝남, 묶음 2개 되돌림\n",
          std::string("] 되돌림 101 com.example.notes → (100.0, 100.0, 400.0, 300.0)\n"),
          std::string("] 되돌림 102 com.example.notes → (40.0, 55.0, 500.0, 400.0)\n"),
          std::string("] 되돌림 201 com.example.mail → (200.0, 150.0, 600.0, 450.0)\n"),
          std::string("] 모두 되돌림\n")}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
    }
    // After restoring, the file keeps the ended owner's pid but holds no groups.
    const json state = json::parse(readText(stateFile()), nullptr, false);
    EXPECT_EQ(state["zarnPID"], appPid);
    EXPECT_EQ(state["groups"], json::array());
}

TEST_F(GuardianEndToEnd, WindowOnAnotherSpaceComesBackAfterTheSpaceIsVisited) {
    writeState(appPid, json::array({group({{501, 101, "com.example.notes", {100, 100, 400, 300}},
                                           {502, 202, "com.example.mail", {120, 110, 500, 400}}},
                                          "2F1A7C1E-0B7B-4C55-9E52-6A8E3F2D1C03")}));
    startGuardian();
    killApp();

    // The not-found report after the first pass shows the guardian is now retrying, so the Space
    // switch below happens between its passes.
    ASSERT_TRUE(eventually([&] {
        return logHas("] 못 찾은 창 1개: 다른 스페이스에 있을 수 있어 2초마다 다시 찾음");
    })) << guardianLog();
    // Until the Space is visited, window 202 stays where the scene put it rather than at its
    // original frame.
    EXPECT_EQ(window(202)["frame"], frame(300, 200, 700, 500));
    // Showing Space 2 makes window 202 findable, so a later retry restores it and the guardian
    // exits.
    ASSERT_EQ(ctl({"switch-space", "2"}).status, 0);

    ASSERT_EQ(guardian->wait(waitLimit), 0);
    EXPECT_EQ(window(202)["frame"], frame(120, 110, 500, 400));
    // The not-found line for 202 written in the first pass stays in the log even though the window
    // was restored later.
    EXPECT_TRUE(logHas("] 못 찾음 202 com.example.mail\n")) << guardianLog();
    EXPECT_TRUE(logHas("] 모두 되돌림\n")) << guardianLog();
}

TEST_F(GuardianEndToEnd, TabOfAQuitApplicationIsDroppedAfterTheNextPass) {
    writeState(appPid, json::array({group({{502, 202, "com.example.mail", {120, 110, 500, 400}}},
                                          "2F1A7C1E-0B7B-4C55-9E52-6A8E3F2D1C04")}));
    startGuardian();
    killApp();
    ASSERT_TRUE(eventually([&] { return logHas("] 못 찾은 창 1개"); })) << guardianLog();

    // Once application 502 has quit, its tab has nothing left to wait for, so the next pass drops
    // it instead of retrying.
    ASSERT_EQ(ctl({"quit", "502"}).status, 0);

    ASSERT_EQ(guardian->wait(waitLimit), 0);
    EXPECT_TRUE(logHas("] 모두 되돌림\n")) << guardianLog();
    // The dropped tab is gone from the state file too.
    EXPECT_EQ(json::parse(readText(stateFile()), nullptr, false)["groups"], json::array());
}

TEST_F(GuardianEndToEnd, NewApplicationTakingOverStopsTheWatchdogWithoutOverwriting) {
    writeState(appPid, json::array({group({{502, 202, "com.example.mail", {120, 110, 500, 400}}},
                                          "2F1A7C1E-0B7B-4C55-9E52-6A8E3F2D1C05")}));
    startGuardian();
    killApp();
    ASSERT_TRUE(eventually([&] { return logHas("] 못 찾은 창 1개"); })) << guardianLog();

    // Any pid other than appPid marks the file as another instance's; the offset only makes it
    // differ.
    const int newOwner = appPid + 100000;
    // Written while the guardian is between retries.
    writeState(newOwner, json::array());

    ASSERT_EQ(guardian->wait(waitLimit), 0);
    EXPECT_TRUE(logHas("] 새 본체가 떠서 그만둠")) << guardianLog();
    const json state = json::parse(readText(stateFile()), nullptr, false);
    // The owner is still the new pid, so the guardian stopped without writing its own state over
    // the file.
    EXPECT_EQ(state["zarnPID"], newOwner);
    EXPECT_EQ(state["groups"], json::array());
}

TEST_F(GuardianEndToEnd, WrongCommandLinesGiveTheUsageAndStatusTwo) {
    // Rejected forms: no argument, two arguments, letters, a lone sign, zero, a negative number,
    // trailing characters, one above the largest 32-bit signed integer, and an empty string.
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"1", "2"}, {"abc"}, {"+"}, {"-"}, {"0"}, {"-5"}, {"12x"}, {"2147483648"}, {""},
    };
    for (const auto& args : wrong) {
        std::vector<std::string> argv{CORVANE_GUARDIAN_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        const Outcome r = run(argv);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "<none>" : args[0]);
        // Each must exit with status 2 and print exactly the usage line, and nothing else, to
        // stderr.
        EXPECT_EQ(r.err, "쓰는 법: CorvaneGuardian <본체 pid>\n") << (args.empty() ? "<none>" : args[0]);
    }
}

TEST_F(GuardianEndToEnd, ApplicationAlreadyGoneIsRestoredAtOnce) {
    killApp();
    writeState(appPid, json::array({group({{501, 101, "com.example.notes", {100, 100, 400, 300}}},
                                          "2F1A7C1E-0B7B-4C55-9E52-6A8E3F2D1C06")}));

    // Runs in the foreground to completion: with nothing to watch, the guardian restores at once
    // and exits.
    const Outcome r = run({CORVANE_GUARDIAN_BIN, std::to_string(appPid)});

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(window(101)["frame"], frame(100, 100, 400, 300));
    // No start line: the guardian never began watching the dead pid.
    EXPECT_EQ(guardianLog().find("감시 시작"), std::string::npos);
    EXPECT_TRUE(logHas("] 모두 되돌림\n"));
}

} // namespace

#endif
