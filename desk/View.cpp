/*
 * Runs the `view` command: parses its options, starts a Qt GUI application, opens a DeskView on
 * the desk's socket and keeps it refreshing until the window closes. A failure while constructing
 * or first refreshing means no desk answers at that path. A failure reported later while
 * refreshing sets ctlNoDesk and quits the event loop.
 */
#include "desk/View.h"

#include "desk/Ctl.h"
#include "desk/CtlParse.h"
#include "desk/DeskView.h"

#include <QGuiApplication>

#include <ostream>

namespace corvane::desk {

namespace {
constexpr const char* viewUsage = "usage: corvane-desk view [--socket PATH] [--scale S]\n";
constexpr double largestScale = 4;
} // namespace

ViewOptions parseView(const std::vector<std::string>& args) {
    ViewOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--socket" && i + 1 < args.size()) {
            options.socket = args[++i];
        } else if (args[i] == "--scale" && i + 1 < args.size()) {
            options.scale = number(args[++i]);
            // The negated test also refuses NaN, which fails both comparisons; for example 0, -1
            // and 4.5 are refused, while 4 is kept.
            if (!(options.scale > 0 && options.scale <= largestScale)) {
                throw UsageError("--scale is above 0 and at most 4");
            }
        } else {
            throw UsageError("unknown argument \"" + args[i] + "\"");
        }
    }
    return options;
}

int runView(const std::vector<std::string>& args, std::ostream& err) {
    ViewOptions options;
    try {
        options = parseView(args);
    } catch (const UsageError& e) {
        err << "corvane-desk view: " << e.what() << "\n" << viewUsage;
        return ctlUsage;
    }
    // Static because QGuiApplication keeps references to argc and argv, which must stay valid for
    // its whole life.
    static int argc = 1;
    static char name[] = "corvane-desk";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const std::string path = platform::desk::resolveSocketPath(options.socket);
    std::unique_ptr<DeskView> view;
    try {
        view = std::make_unique<DeskView>(path, options.scale);
        view->refresh();
    } catch (const std::exception& e) {
        err << "corvane-desk view: no desk is running at " << path << " (" << e.what() << ")\n";
        return ctlNoDesk;
    }
    int status = 0;
    // A failure while refreshing records ctlNoDesk, which takes precedence below over the status
    // exec() returns.
    view->startRefreshing([&](const std::string& why) {
        err << "corvane-desk view: " << why << "\n";
        status = ctlNoDesk;
        QGuiApplication::quit();
    });
    view->show();
    const int ended = QGuiApplication::exec();
    return status ? status : ended;
}

} // namespace corvane::desk
