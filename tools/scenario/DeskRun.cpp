/*
 * Runs the desk tool and Corvane as child processes for scenario tests. Child starts a program
 * with posix_spawn, with standard input from /dev/null and output to a file. It learns the exit
 * status by polling waitpid, and kills the child in its destructor if it has not been reaped.
 * DeskRun owns a fresh folder holding a home and a socket, and one environment used by every
 * child. startDesk launches "serve" and waits until "ctl ping" answers, and each query runs a
 * short "ctl" child and parses its output file. Other helpers read the state file and logs under
 * the home and scan /proc for processes.
 */
#include "tools/scenario/DeskRun.h"

#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::tools {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Polls every 20 ms until the limit, then checks once more, so a condition that turns true at the
// deadline still counts. A zero limit means a single check.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// A file that is missing or unreadable gives an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const fs::path& output, const std::optional<fs::path>& errors) {
    // The strings are copied so that data() yields the mutable char* that posix_spawn needs. The
    // copies live until the call returns.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);
    std::vector<std::string> envs = env;
    std::vector<char*> envp;
    for (auto& e : envs) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Output goes to a file that is truncated or created with mode 0600.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors) {
        posix_spawn_file_actions_addopen(&actions, 2, errors->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else {
        // Without an errors file, standard error is a copy of standard output, so both land in the
        // same file.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // posix_spawn does not search PATH, so argv[0] must be a path. A pid of -1 marks a failed
    // start: running() is then false and wait() gives nullopt.
    if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    // Only a child not yet reaped is killed. waitpid then reaps it, so no zombie is left.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> Child::wait(std::chrono::milliseconds limit) {
    // The result of eventually is not needed: status_ stays empty while the child still runs.
    eventually([&] { return !running(); }, limit);
    return status_;
}

bool Child::running() {
    if (pid_ <= 0) {
        return false;
    }
    int raw = 0;
    if (!status_ && ::waitpid(pid_, &raw, WNOHANG) == pid_) {
        // The exit code, or 128 plus the signal number: SIGKILL, which is 9, gives 137.
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    return !status_;
}

void Child::signal(int number) const {
    // Once the child is reaped its pid may belong to another process, so no signal is sent.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, number);
    }
}

DeskRun::DeskRun(fs::path desk, fs::path corvane, fs::path folderPath)
    : folder(std::move(folderPath)), home(folder / "home"), socket(folder / "desk.sock"),
      desk_(std::move(desk)), corvane_(std::move(corvane)) {
    std::error_code ignored;
    // Removes whatever an earlier run left in the folder; errors are ignored.
    fs::remove_all(folder, ignored);
    fs::create_directories(home);
    env = {"HOME=" + home.string(), "CORVANE_DESK=" + socket.string(), "QT_QPA_PLATFORM=offscreen",
           "PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0"};
}

DeskRun::~DeskRun() {
    if (deskProcess_) {
        // Asks the desk to stop and waits up to 5 s. If it is still running, Child's destructor
        // then kills it.
        deskProcess_->signal(SIGTERM);
        deskProcess_->wait(5s);
    }
}

bool DeskRun::startDesk(std::optional<fs::path> scene) {
    std::vector<std::string> argv{desk_.string(), "serve", "--socket", socket.string()};
    if (scene) {
        argv.insert(argv.end(), {"--scene", scene->string()});
    }
    deskProcess_ = std::make_unique<Child>(argv, env, folder / "desk.out");
    // The desk counts as started only once a ctl ping exits with 0, within 20 s.
    return deskProcess_->started() && eventually([&] { return ctl({"ping"}).status == 0; }, 20s);
}

std::unique_ptr<Child> DeskRun::startCorvane() {
    return std::make_unique<Child>(std::vector<std::string>{corvane_.string()}, env,
                                   folder / ("corvane-" + std::to_string(++runs_) + ".out"));
}

CtlResult DeskRun::ctl(const std::vector<std::string>& args) {
    std::vector<std::string> argv{desk_.string(), "ctl", "--socket", socket.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto out = folder / "ctl.out";
    CtlResult result;
    {
        // The scope ends the child, killing it if it outran the 20 s, before its output is read. A
        // timeout or a failed start gives status -1.
        Child run(argv, env, out);
        result.status = run.wait(20s).value_or(-1);
    }
    result.out = readText(out);
    if (result.status != 0) {
        // Standard error went into the same file, so the error text is the whole output.
        result.err = result.out;
    }
    return result;
}

json DeskRun::windows() {
    const auto r = ctl({"list", "windows"});
    // Parsing does not throw: bad text gives a discarded value. A failed ctl gives an empty array.
    return r.status == 0 ? json::parse(r.out, nullptr, false) : json::array();
}

json DeskRun::window(int number) {
    const auto r = ctl({"window", std::to_string(number)});
    return r.status == 0 ? json::parse(r.out, nullptr, false) : json();
}

json DeskRun::find(const json& windows, int number) {
    if (windows.is_array()) {
        for (const auto& w : windows) {
            // A window without a number reads as -1 and never matches a window number of 0 or
            // more.
            if (w.value("number", -1) == number) {
                return w;
            }
        }
    }
    return json();
}

std::vector<json> DeskRun::windowsOf(pid_t pid) {
    std::vector<json> own;
    const auto list = windows();
    if (list.is_array()) {
        for (const auto& w : list) {
            if (w.value("pid", -1) == pid) {
                own.push_back(w);
            }
        }
    }
    return own;
}

json DeskRun::statusItem(pid_t pid) {
    for (const auto& w : windowsOf(pid)) {
        // The menu bar's buttons: square, at the top edge of the main display.
        const auto& frame = w["frame"];
        // The check is y 0, width equal to height, and the window on screen.
        if (frame["y"] == 0.0 && frame["width"] == frame["height"] && w.value("onScreen", false)) {
            return w;
        }
    }
    return json();
}

fs::path DeskRun::dataFolder() const {
    return home / "Library" / "Application Support" / "Corvane";
}

fs::path DeskRun::logFolder() const {
    return home / "Library" / "Logs" / "Corvane";
}

std::optional<json> DeskRun::stateFile() const {
    auto parsed = json::parse(readText(dataFolder() / "state.json"), nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

std::string DeskRun::guardianLog() const {
    return readText(dataFolder() / "guardian.log");
}

std::string DeskRun::corvaneLog() const {
    return readText(logFolder() / "Corvane.log");
}

std::vector<pid_t> DeskRun::processesNamed(const std::string& name) {
    std::vector<pid_t> pids;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const auto file = entry.path().filename().string();
        // Only the all-digit entries of /proc are processes.
        if (file.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        auto comm = readText(entry.path() / "comm");
        if (!comm.empty() && comm.back() == '\n') {
            comm.pop_back();
        }
        // The kernel keeps at most 15 characters of a process name in comm, so the name is cut to
        // match.
        if (comm == name.substr(0, 15)) {
            pids.push_back(pid_t(std::stoi(file)));
        }
    }
    return pids;
}

} // namespace corvane::tools
