#pragma once

#include "desk/DeskServer.h"
#include "desk/DeskService.h"
#include "platform/desk/DeskClient.h"
#include "platform/dispatch/RealScheduler.h"
#include "platform/sim/Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// A desk served on real time in this process, on a socket in a fresh temporary folder, with a small scene:
// one 1440 x 900 display with two Spaces; Notes (501) with windows 101 and 102, Browser (502) with 201 on
// Space 1 and 202 on Space 2. The test thread is the main thread; pump() serves the main queue.
class DeskFixture : public ::testing::Test {
protected:
    static constexpr platform::Pid clientPid = 4242;

    void SetUp() override;
    void TearDown() override;

    // A client registered as an accessory application (its pid given, as this process serves the desk too).
    std::shared_ptr<platform::desk::DeskClient> connectClient(platform::Pid pid = clientPid,
                                                              std::string name = "Tester");
    // A client as above, installed as this process's backend with the application framework on it: the
    // process's own windows are windows of the desk.
    std::shared_ptr<platform::desk::DeskClient> installClient();
    // Serves the main queue until `done` holds or `limit` has passed; whether it holds.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(3));
    // Runs `corvane-desk ctl --socket <this desk> args...` in process; the exit status.
    int ctl(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr);

    std::string folder;
    std::string socketPath;
    std::shared_ptr<platform::RealScheduler> scheduler;
    std::shared_ptr<platform::sim::Desktop> desk;
    std::shared_ptr<desk::DeskService> service;
    std::unique_ptr<desk::DeskServer> server;
    std::vector<std::shared_ptr<platform::desk::DeskClient>> clients;
};

} // namespace corvane::test
