#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// The real programs on a desk, driven from outside as a user and a script would: a desk process with a
// scene, Corvane started on it with a home folder of its own, `corvane-desk ctl` for input and questions.
// Used by the scenario program and the end-to-end tests.
namespace corvane::tools {

// Polls the condition every 20 ms until it holds or the limit has passed; whether it held.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit);
std::string readText(const std::filesystem::path& path);

// A started program, killed (SIGKILL) when dropped while it runs. Its standard error goes with its output
// unless a file of its own is given.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::filesystem::path& output,
          const std::optional<std::filesystem::path>& errors = std::nullopt);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // The exit status (128 + signal for a signal) once it ended within the limit.
    std::optional<int> wait(std::chrono::milliseconds limit);
    bool running();
    void signal(int number) const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

struct CtlResult {
    int status = -1;
    std::string out;
    std::string err;
};

class DeskRun {
public:
    // `folder` is made fresh; the home folder, the socket and the programs' output go into it.
    DeskRun(std::filesystem::path desk, std::filesystem::path corvane, std::filesystem::path folder);
    ~DeskRun();
    DeskRun(const DeskRun&) = delete;
    DeskRun& operator=(const DeskRun&) = delete;

    // Starts the desk (the built-in default scene unless one is given) and waits until it answers.
    bool startDesk(std::optional<std::filesystem::path> scene = std::nullopt);
    // Starts Corvane on the desk; its output goes to corvane-<n>.out in the folder.
    std::unique_ptr<Child> startCorvane();
    // The desk's own process, for a test that stops it (SIGSTOP) to hold a start at its first request.
    const Child* deskProcess() const { return deskProcess_.get(); }

    CtlResult ctl(const std::vector<std::string>& args);
    nlohmann::json windows();
    nlohmann::json window(int number);
    // The window of that number in the list, or null.
    static nlohmann::json find(const nlohmann::json& windows, int number);
    // The windows of the process, in the list's order (front to back).
    std::vector<nlohmann::json> windowsOf(pid_t pid);
    // Corvane's status item: its window in the menu bar, or null.
    nlohmann::json statusItem(pid_t pid);

    std::filesystem::path dataFolder() const;
    std::filesystem::path logFolder() const;
    std::optional<nlohmann::json> stateFile() const;
    std::string guardianLog() const;
    std::string corvaneLog() const;
    // This user's running processes of that name.
    static std::vector<pid_t> processesNamed(const std::string& name);

    const std::filesystem::path folder;
    const std::filesystem::path home;
    const std::filesystem::path socket;
    std::vector<std::string> env;

private:
    std::filesystem::path desk_;
    std::filesystem::path corvane_;
    std::unique_ptr<Child> deskProcess_;
    int runs_ = 0;
};

} // namespace corvane::tools
