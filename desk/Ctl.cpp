/*
 * Runs ctl: parses the arguments, connects to the desk's socket, sends one JSON request line,
 * reads one answer line, and prints or renders the part the command chose. Each stage that can
 * fail has its own exit status: a wrong command line, no desk answering, or a refused or
 * unprintable answer. A QGuiApplication is made only on the snapshot path, where painting needs
 * fonts.
 */
#include "desk/Ctl.h"

#include "desk/Snapshot.h"
#include "platform/desk/Socket.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdlib>
#include <ostream>

// Running ctl: asking the desk and showing its answer.
namespace corvane::desk {

using namespace platform::desk;

namespace {

// Qt's painter needs fonts, and fonts a QGuiApplication: one on the offscreen platform unless one exists.
std::unique_ptr<QGuiApplication> guiApplicationIfNone() {
    if (QGuiApplication::instance()) {
        // An existing application is reused; the returned pointer owns only one made here and
        // keeps it alive in the caller's scope.
        return nullptr;
    }
    // A platform the user already chose in QT_QPA_PLATFORM is left alone.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Static, because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "corvane-desk";
    static char* argv[] = {name, nullptr};
    // Starting up, the platform looks for a runtime folder that a snapshot never uses, and warns on every
    // snapshot where there is none.
    QLoggingCategory::setFilterRules("default.warning=false");
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    // Clears the filter once the application exists, so later warnings show again.
    QLoggingCategory::setFilterRules("");
    return app;
}

} // namespace

int runCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CtlCommand command;
    try {
        command = parseCtl(args);
    } catch (const UsageError& e) {
        err << "corvane-desk ctl: " << e.what() << "\n" << ctlUsageText();
        // Prints the parse error followed by the usage text and exits with the usage status.
        return ctlUsage;
    }
    if (command.help) {
        // Help returns before any socket path is resolved or connected.
        out << ctlUsageText();
        return ctlOk;
    }
    const std::string path = resolveSocketPath(command.socket);
    std::unique_ptr<LineSocket> socket;
    try {
        socket = LineSocket::connect(path);
    } catch (const SocketError& e) {
        err << "corvane-desk ctl: no desk is running at " << path << " (" << e.what() << ")\n";
        return ctlNoDesk;
    }
    std::string line;
    // A failed write, or anything other than one full line within maxAnswerBytes, is reported as a
    // closed connection.
    if (!socket->writeLine(command.request.dump()) ||
        socket->readLine(line, maxAnswerBytes) != LineSocket::Read::line) {
        err << "corvane-desk ctl: the desk at " << path << " closed the connection\n";
        return ctlNoDesk;
    }
    const auto parsed = objectFromLine(line);
    if (!parsed) {
        err << "corvane-desk ctl: the desk answered something that is not a JSON object\n";
        return ctlFailed;
    }
    const Json& answer = *parsed;
    // An answer with no "ok" member counts as a refusal; a missing "error" member falls back to a
    // fixed message.
    if (!answer.value("ok", false)) {
        err << "corvane-desk ctl: " << answer.value("error", std::string("the desk refused")) << "\n";
        return ctlFailed;
    }
    try {
        if (command.snapshotFile) {
            // The application is held until return, so it outlives both painting and saving.
            auto app = guiApplicationIfNone();
            const QImage image = renderSnapshot(member(answer, "state"), command.snapshotScale);
            QFile file(QString::fromStdString(*command.snapshotFile));
            const bool opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            // The message says whether the file could not be opened or the PNG could not be
            // encoded.
            if (!opened || !image.save(&file, "PNG")) {
                err << "corvane-desk ctl: cannot write " << *command.snapshotFile << ": "
                    << (opened ? std::string("the picture could not be encoded")
                               : file.errorString().toStdString())
                    << "\n";
                return ctlFailed;
            }
            return ctlOk;
        }
        if (command.show == "list") {
            const Json& state = member(answer, "state");
            out << Json{{"applications", member(state, "applications")},
                        {"windows", member(state, "windows")}}
                       .dump(2)
                << "\n";
        } else if (command.show.rfind("state.", 0) == 0) {
            // "state.windows" prints the state's "windows" member; the 6 strips the "state."
            // prefix.
            out << member(member(answer, "state"), command.show.substr(6)).dump(2) << "\n";
        } else if (command.show == "state" || command.show == "window" || command.show == "ax") {
            // These larger members print indented; any other named member prints on one line, and
            // "none" prints nothing.
            out << member(answer, command.show).dump(2) << "\n";
        } else if (command.show != "none") {
            out << member(answer, command.show).dump() << "\n";
        }
    } catch (const std::exception& e) {
        // Any standard exception raised while reading members or rendering ends ctl with the
        // failed status.
        err << "corvane-desk ctl: " << e.what() << "\n";
        return ctlFailed;
    }
    return ctlOk;
}

} // namespace corvane::desk
