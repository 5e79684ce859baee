/*
 * Sets up, for each test, a simulated desk on real time loaded with a fixed scene and served
 * through a DeskService and DeskServer on a socket in a fresh temporary folder, then tears it all
 * down in reverse order. SetUp installs a process-wide real scheduler before the desktop is made.
 * TearDown closes the clients, stops the server, removes the installed backend, and only then
 * drops the desk and scheduler and deletes the folder. The helpers connect clients, which are kept
 * in `clients` so they can be closed. They also install one client as the process's backend, serve
 * the main queue until a condition holds, and run `ctl` in process against this socket.
 */
#include "DeskFixture.h"

#include "desk/Ctl.h"
#include "desk/Scene.h"
#include "platform/appkit/Application.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace corvane::test {

namespace {

// Browser's window 202 lies on Space 2, and "frontmost": 501 makes Notes the active application.
const char* const fixtureScene = R"({
  "displays": [{"name": "Main", "frame": [0, 0, 1440, 900], "spaces": 2}],
  "applications": [
    {"pid": 501, "bundleID": "com.example.notes", "name": "Notes"},
    {"pid": 502, "bundleID": "com.example.browser", "name": "Browser"}
  ],
  "windows": [
    {"owner": 501, "number": 101, "title": "Groceries", "frame": [100, 100, 600, 400], "minSize": [300, 200]},
    {"owner": 501, "number": 102, "title": "Travel", "frame": [200, 150, 600, 400]},
    {"owner": 502, "number": 201, "title": "Start Page", "frame": [700, 300, 600, 500]},
    {"owner": 502, "number": 202, "title": "Elsewhere", "frame": [50, 60, 500, 400], "space": 2}
  ],
  "frontmost": 501
})";

} // namespace

void DeskFixture::SetUp() {
    // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the created folder's name.
    char pattern[] = "/tmp/corvane-desk-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    socketPath = folder + "/desk.sock";
    scheduler = std::make_shared<platform::RealScheduler>();
    platform::installScheduler(scheduler);
    platform::sim::Desktop::Options options;
    options.ownPid = 99;
    options.ownName = "corvane-desk";
    desk = platform::sim::Desktop::realTime(options);
    // The desktop starts with its own process 99 named corvane-desk. Quitting it leaves only the
    // scene's applications running.
    desk->quit(options.ownPid);
    desk::loadScene(*desk, platform::desk::Json::parse(fixtureScene));
    service = std::make_shared<desk::DeskService>(desk);
    server = std::make_unique<desk::DeskServer>(service, socketPath);
    server->start();
}

void DeskFixture::TearDown() {
    // Clients close before the server stops, and the list is cleared so that no references outlive
    // the desk.
    for (auto& c : clients) {
        c->close();
    }
    clients.clear();
    if (server) {
        server->stop();
    }
    server.reset();
    service.reset();
    // Removes the backend that installClient put in place before the desk it talks to is dropped.
    platform::install({});
    desk.reset();
    scheduler.reset();
    // Deletes the socket file and any snapshots the tests wrote into the folder.
    std::filesystem::remove_all(folder);
}

std::shared_ptr<platform::desk::DeskClient> DeskFixture::connectClient(platform::Pid pid, std::string name) {
    auto client = platform::desk::DeskClient::open(socketPath, {.pid = pid, .name = std::move(name)});
    // A desk that goes away during a test fails the call instead of ending the test program.
    client->setOnLost([](const std::string&) {});
    clients.push_back(client);
    return client;
}

std::shared_ptr<platform::desk::DeskClient> DeskFixture::installClient() {
    auto client = connectClient();
    platform::install(platform::Backend::allFrom(client, platform::schedulerPtr()));
    platform::appkit::ensureApplication();
    return client;
}

// Checks `done` before each 2 ms slice of main-queue work, so a condition already true returns at
// once. It gives up only once the deadline has passed with `done` still false, overshooting by at
// most one slice.
bool DeskFixture::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        scheduler->runMainFor(std::chrono::milliseconds(2));
    }
    return true;
}

// Prepends --socket and this fixture's path so every command reaches this desk. `out` and `err`
// are filled whatever the status.
int DeskFixture::ctl(std::vector<std::string> args, std::string* out, std::string* err) {
    args.insert(args.begin(), {"--socket", socketPath});
    std::ostringstream o;
    std::ostringstream e;
    const int status = desk::runCtl(args, o, e);
    if (out) {
        *out = o.str();
    }
    if (err) {
        *err = e.str();
    }
    return status;
}

} // namespace corvane::test
