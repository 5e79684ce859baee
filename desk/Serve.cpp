#include "desk/Serve.h"

#include "desk/Ctl.h"
#include "desk/DeskServer.h"
#include "desk/Scene.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/RealScheduler.h"

#include <unistd.h>

#include <csignal>
#include <ostream>

namespace corvane::desk {

ServeOptions parseServe(const std::vector<std::string>& args) {
    ServeOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--socket" || args[i] == "--scene") && i + 1 < args.size()) {
            (args[i] == "--socket" ? options.socket : options.scene) = args[i + 1];
            ++i;
        } else {
            throw UsageError("unknown argument \"" + args[i] + "\"");
        }
    }
    return options;
}

int runServe(const std::vector<std::string>& args, std::ostream& err) {
    ServeOptions options;
    try {
        options = parseServe(args);
    } catch (const UsageError& e) {
        err << "corvane-desk serve: " << e.what()
            << "\nusage: corvane-desk serve [--socket PATH] [--scene FILE]\n";
        return ctlUsage;
    }
    auto scheduler = std::make_shared<platform::RealScheduler>();
    platform::installScheduler(scheduler);

    platform::sim::Desktop::Options deskOptions;
    deskOptions.ownPid = static_cast<platform::Pid>(::getpid());
    deskOptions.ownName = "corvane-desk";
    deskOptions.ownBundleID = "kr.halvory.corvane.desk";
    auto desk = platform::sim::Desktop::realTime(deskOptions);
    // The desk itself is no application of the desktop it shows.
    desk->quit(deskOptions.ownPid);
    try {
        loadScene(*desk, options.scene ? readSceneFile(*options.scene) : defaultScene());
    } catch (const std::exception& e) {
        err << "corvane-desk serve: " << e.what() << "\n";
        return EXIT_FAILURE;
    }

    // Watched before the socket exists: a client may stop the desk as soon as it can reach it, and the
    // socket file must still be removed then.
    auto stop = [scheduler] {
        platform::dispatch::async(platform::dispatch::mainQueue(), [scheduler] { scheduler->stopMain(); });
    };
    auto term = scheduler->watchSignal(SIGTERM, stop);
    auto interrupt = scheduler->watchSignal(SIGINT, stop);
    auto service = std::make_shared<DeskService>(desk);
    // Each connection takes two files; the usual soft limit of 1024 would refuse clients long before the
    // desk's own limit of connections.
    platform::desk::raiseOpenFileLimit();
    DeskServer server(service, platform::desk::resolveSocketPath(options.socket));
    try {
        server.start();
    } catch (const std::exception& e) {
        err << "corvane-desk serve: " << e.what() << "\n";
        return EXIT_FAILURE;
    }
    err << "corvane-desk: serving " << server.path() << std::endl;
    scheduler->runMain();
    server.stop();
    err << "corvane-desk: stopped" << std::endl;
    return EXIT_SUCCESS;
}

} // namespace corvane::desk
