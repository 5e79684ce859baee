#include "desk/Ctl.h"

#include "desk/Snapshot.h"
#include "platform/desk/Socket.h"

#include <QGuiApplication>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <set>

namespace corvane::desk {

using namespace platform::desk;

const char* ctlUsageText() {
    return R"(usage: corvane-desk ctl [--socket PATH] COMMAND [ARGS...]

Inspect:
  list [apps|windows|displays]   applications and windows (JSON); or one part
  state                          everything the desk shows (JSON)
  window NUMBER                  one window (JSON)
  snapshot FILE.png [--scale S]  a picture of the whole desktop
  ping
Applications:
  add-app [--pid P] [--bundle-id ID] [--name NAME] [--policy regular|accessory|prohibited] [--watch]
  quit PID                       the application quits (remove-app is the same)
  hang PID | revive PID          stop / resume answering accessibility calls
  activate PID | hide PID | unhide PID
  trust grant|revoke             accessibility access of every client
Windows (as their application would change them):
  add-window PID [--title T] [--frame X,Y,W,H] [--subrole S] [--min-size W,H] [--max-size W,H]
             [--space SPACE] [--number N] [--layer L] [--document PATH] [--fixed-size] [--minimized]
  remove-window NUMBER
  move NUMBER X Y | resize NUMBER W H | set-frame NUMBER X Y W H
  set-title NUMBER TITLE | raise NUMBER | minimize NUMBER | deminimize NUMBER
Spaces:
  switch-space SPACE | add-space DISPLAY | move-to-space NUMBER SPACE
Input:
  mouse-move X Y | mouse-down X Y | mouse-drag X Y | mouse-up X Y
  drag X1 Y1 X2 Y2 [--steps N] [--hold MS] [--no-release]
  flags none|NAME[,NAME...]      shift, control, option, command, capslock
  key CODE [--down|--up] [--repeat]   a press is down then up
  disable-taps [--by-user-input]
  notify NOTIFICATION            post a workspace notification (e.g. didWake)
The socket is PATH, else $CORVANE_DESK, else $XDG_RUNTIME_DIR/corvane-desk.sock (/tmp/corvane-desk-UID.sock).
)";
}

namespace {

double number(const std::string& text) {
    double v = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) {
        throw UsageError("not a number: \"" + text + "\"");
    }
    return v;
}

std::int64_t integer(const std::string& text) {
    std::int64_t v = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) {
        throw UsageError("not a whole number: \"" + text + "\"");
    }
    return v;
}

std::vector<double> numberList(const std::string& text, std::size_t count) {
    std::vector<double> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        out.push_back(
            number(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (out.size() != count) {
        throw UsageError("expected " + std::to_string(count) + " comma-separated numbers: \"" + text + "\"");
    }
    return out;
}

// The words of one command: positional arguments in order, options by name.
class Words {
public:
    Words(std::vector<std::string> words, std::vector<std::string> valueOptions,
          std::vector<std::string> flagOptions) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (w.size() > 2 && w.rfind("--", 0) == 0) {
                if (std::find(flagOptions.begin(), flagOptions.end(), w) != flagOptions.end()) {
                    flags_.insert(w);
                } else if (std::find(valueOptions.begin(), valueOptions.end(), w) != valueOptions.end()) {
                    if (i + 1 >= words.size()) {
                        throw UsageError(w + " needs a value");
                    }
                    options_[w] = words[++i];
                } else {
                    throw UsageError("unknown option " + w);
                }
            } else {
                positional_.push_back(w);
            }
        }
    }
    void expect(std::size_t count) const {
        if (positional_.size() != count) {
            throw UsageError("expected " + std::to_string(count) + " argument(s)");
        }
    }
    std::size_t count() const { return positional_.size(); }
    const std::string& at(std::size_t i) const { return positional_.at(i); }
    double num(std::size_t i) const { return number(at(i)); }
    std::int64_t whole(std::size_t i) const { return integer(at(i)); }
    std::optional<std::string> option(const std::string& name) const {
        auto it = options_.find(name);
        return it == options_.end() ? std::nullopt : std::optional(it->second);
    }
    bool flag(const std::string& name) const { return flags_.count(name) > 0; }

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
    std::set<std::string> flags_;
};

Json point(const Words& w, std::size_t i) {
    return Json{{"x", w.num(i)}, {"y", w.num(i + 1)}};
}

using Build = std::function<void(const Words&, CtlCommand&)>;
struct Spec {
    std::vector<std::string> valueOptions;
    std::vector<std::string> flagOptions;
    Build build;
};

// A command that takes one whole-number argument under `key`.
Spec one(std::string op, std::string key) {
    return {{}, {}, [op, key](const Words& w, CtlCommand& c) {
                w.expect(1);
                c.request = Json{{"op", op}, {key, w.whole(0)}};
            }};
}

Spec pointCommand(std::string op) {
    return {{}, {}, [op](const Words& w, CtlCommand& c) {
                w.expect(2);
                c.request = Json{{"op", op}, {"point", point(w, 0)}};
            }};
}

const std::map<std::string, Spec>& commands() {
    static const std::map<std::string, Spec> table = [] {
        std::map<std::string, Spec> t;
        t["ping"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                         w.expect(0);
                         c.request = Json{{"op", "ping"}};
                     }};
        t["state"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                          w.expect(0);
                          c.request = Json{{"op", "state"}};
                          c.show = "state";
                      }};
        t["list"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                         c.request = Json{{"op", "state"}};
                         c.show = "list";
                         if (w.count() == 0) {
                             return;
                         }
                         w.expect(1);
                         static const std::map<std::string, std::string> parts{
                             {"apps", "applications"},
                             {"applications", "applications"},
                             {"windows", "windows"},
                             {"displays", "displays"}};
                         auto it = parts.find(w.at(0));
                         if (it == parts.end()) {
                             throw UsageError("list what? apps, windows or displays");
                         }
                         c.show = "state." + it->second;
                     }};
        t["window"] = one("window", "number");
        t["window"].build = [](const Words& w, CtlCommand& c) {
            w.expect(1);
            c.request = Json{{"op", "window"}, {"number", w.whole(0)}};
            c.show = "window";
        };
        t["snapshot"] = {{"--scale"}, {}, [](const Words& w, CtlCommand& c) {
                             w.expect(1);
                             c.request = Json{{"op", "state"}};
                             c.snapshotFile = w.at(0);
                             if (auto s = w.option("--scale")) {
                                 c.snapshotScale = number(*s);
                                 if (!(c.snapshotScale > 0 && c.snapshotScale <= 4)) {
                                     throw UsageError("--scale is above 0 and at most 4");
                                 }
                             }
                         }};
        t["add-app"] = {
            {"--pid", "--bundle-id", "--name", "--policy"}, {"--watch"}, [](const Words& w, CtlCommand& c) {
                w.expect(0);
                c.request = Json{{"op", "addApp"}};
                if (auto pid = w.option("--pid")) {
                    c.request["pid"] = integer(*pid);
                }
                if (auto b = w.option("--bundle-id")) {
                    c.request["bundleID"] = *b;
                }
                if (auto n = w.option("--name")) {
                    c.request["name"] = *n;
                }
                if (auto p = w.option("--policy")) {
                    c.request["policy"] = *p;
                }
                if (w.flag("--watch")) {
                    c.request["watch"] = true;
                }
                c.show = "pid";
            }};
        t["quit"] = one("quit", "pid");
        t["remove-app"] = one("quit", "pid");
        t["hang"] = one("hang", "pid");
        t["revive"] = one("revive", "pid");
        t["activate"] = one("activate", "pid");
        t["hide"] = one("hide", "pid");
        t["unhide"] = one("unhide", "pid");
        t["trust"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                          w.expect(1);
                          if (w.at(0) != "grant" && w.at(0) != "revoke") {
                              throw UsageError("trust grant or trust revoke");
                          }
                          c.request = Json{{"op", "trust"}, {"on", w.at(0) == "grant"}};
                      }};
        t["add-window"] = {{"--title", "--frame", "--subrole", "--min-size", "--max-size", "--space",
                            "--number", "--layer", "--document"},
                           {"--fixed-size", "--minimized"},
                           [](const Words& w, CtlCommand& c) {
                               w.expect(1);
                               Json r{{"op", "addWindow"}, {"pid", w.whole(0)}};
                               if (auto v = w.option("--title")) {
                                   r["title"] = *v;
                               }
                               if (auto v = w.option("--frame")) {
                                   r["frame"] = numberList(*v, 4);
                               }
                               if (auto v = w.option("--subrole")) {
                                   r["subrole"] = *v;
                               }
                               if (auto v = w.option("--min-size")) {
                                   r["minSize"] = numberList(*v, 2);
                               }
                               if (auto v = w.option("--max-size")) {
                                   r["maxSize"] = numberList(*v, 2);
                               }
                               if (auto v = w.option("--space")) {
                                   r["space"] = integer(*v);
                               }
                               if (auto v = w.option("--number")) {
                                   r["number"] = integer(*v);
                               }
                               if (auto v = w.option("--layer")) {
                                   r["layer"] = integer(*v);
                               }
                               if (auto v = w.option("--document")) {
                                   r["document"] = *v;
                               }
                               if (w.flag("--fixed-size")) {
                                   r["resizable"] = false;
                               }
                               if (w.flag("--minimized")) {
                                   r["minimized"] = true;
                               }
                               c.request = r;
                               c.show = "number";
                           }};
        t["remove-window"] = one("removeWindow", "number");
        t["raise"] = one("raise", "number");
        t["minimize"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                             w.expect(1);
                             c.request = Json{{"op", "minimize"}, {"number", w.whole(0)}, {"on", true}};
                         }};
        t["deminimize"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                               w.expect(1);
                               c.request = Json{{"op", "minimize"}, {"number", w.whole(0)}, {"on", false}};
                           }};
        t["move"] = {
            {}, {}, [](const Words& w, CtlCommand& c) {
                w.expect(3);
                c.request = Json{{"op", "setFrame"}, {"number", w.whole(0)}, {"origin", point(w, 1)}};
            }};
        t["resize"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                           w.expect(3);
                           c.request = Json{{"op", "setFrame"},
                                            {"number", w.whole(0)},
                                            {"size", {{"width", w.num(1)}, {"height", w.num(2)}}}};
                       }};
        t["set-frame"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                              w.expect(5);
                              c.request = Json{{"op", "setFrame"},
                                               {"number", w.whole(0)},
                                               {"origin", point(w, 1)},
                                               {"size", {{"width", w.num(3)}, {"height", w.num(4)}}}};
                          }};
        t["set-title"] = {
            {}, {}, [](const Words& w, CtlCommand& c) {
                w.expect(2);
                c.request = Json{{"op", "setTitle"}, {"number", w.whole(0)}, {"title", w.at(1)}};
            }};
        t["switch-space"] = one("switchSpace", "space");
        t["add-space"] = one("addSpace", "display");
        t["add-space"].build = [](const Words& w, CtlCommand& c) {
            w.expect(1);
            c.request = Json{{"op", "addSpace"}, {"display", w.whole(0)}};
            c.show = "space";
        };
        t["move-to-space"] = {
            {}, {}, [](const Words& w, CtlCommand& c) {
                w.expect(2);
                c.request = Json{{"op", "moveToSpace"}, {"number", w.whole(0)}, {"space", w.whole(1)}};
            }};
        t["mouse-move"] = pointCommand("mouseMove");
        t["mouse-down"] = pointCommand("mouseDown");
        t["mouse-drag"] = pointCommand("mouseDrag");
        t["mouse-up"] = pointCommand("mouseUp");
        t["drag"] = {{"--steps", "--hold"}, {"--no-release"}, [](const Words& w, CtlCommand& c) {
                         w.expect(4);
                         Json r{{"op", "drag"}, {"from", point(w, 0)}, {"to", point(w, 2)}};
                         if (auto s = w.option("--steps")) {
                             r["steps"] = integer(*s);
                         }
                         if (auto h = w.option("--hold")) {
                             r["holdMs"] = integer(*h);
                         }
                         if (w.flag("--no-release")) {
                             r["release"] = false;
                         }
                         c.request = r;
                     }};
        t["flags"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                          w.expect(1);
                          Json names = Json::array();
                          if (w.at(0) != "none") {
                              std::size_t start = 0;
                              for (;;) {
                                  const std::size_t comma = w.at(0).find(',', start);
                                  names.push_back(w.at(0).substr(
                                      start, comma == std::string::npos ? comma : comma - start));
                                  if (comma == std::string::npos) {
                                      break;
                                  }
                                  start = comma + 1;
                              }
                          }
                          c.request = Json{{"op", "flags"}, {"flags", names}};
                      }};
        t["key"] = {{}, {"--down", "--up", "--repeat"}, [](const Words& w, CtlCommand& c) {
                        w.expect(1);
                        if (w.flag("--down") && w.flag("--up")) {
                            throw UsageError("--down or --up, not both (neither: a press)");
                        }
                        c.request = Json{{"op", "key"},
                                         {"code", w.whole(0)},
                                         {"down", !w.flag("--up")},
                                         {"up", !w.flag("--down")},
                                         {"autorepeat", w.flag("--repeat")}};
                    }};
        t["disable-taps"] = {
            {}, {"--by-user-input"}, [](const Words& w, CtlCommand& c) {
                w.expect(0);
                c.request = Json{{"op", "disableTaps"}, {"byUserInput", w.flag("--by-user-input")}};
            }};
        t["notify"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                           w.expect(1);
                           c.request = Json{{"op", "postNotification"}, {"name", w.at(0)}};
                       }};
        return t;
    }();
    return table;
}

// Qt's painter needs fonts, and fonts a QGuiApplication: one on the offscreen platform unless one exists.
std::unique_ptr<QGuiApplication> guiApplicationIfNone() {
    if (QGuiApplication::instance()) {
        return nullptr;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    static int argc = 1;
    static char name[] = "corvane-desk";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

CtlCommand parseCtl(const std::vector<std::string>& args) {
    CtlCommand command;
    std::size_t i = 0;
    while (i < args.size() && args[i].rfind("--", 0) == 0) {
        if (args[i] == "--socket" && i + 1 < args.size()) {
            command.socket = args[i + 1];
            i += 2;
        } else {
            throw UsageError("unknown option " + args[i]);
        }
    }
    if (i >= args.size()) {
        throw UsageError("which command?");
    }
    auto found = commands().find(args[i]);
    if (found == commands().end()) {
        throw UsageError("unknown command \"" + args[i] + "\"");
    }
    std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    // --socket may also follow the command.
    for (std::size_t k = 0; k + 1 < rest.size(); ++k) {
        if (rest[k] == "--socket") {
            command.socket = rest[k + 1];
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k),
                       rest.begin() + static_cast<std::ptrdiff_t>(k) + 2);
            break;
        }
    }
    const Spec& spec = found->second;
    spec.build(Words(rest, spec.valueOptions, spec.flagOptions), command);
    return command;
}

int runCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CtlCommand command;
    try {
        command = parseCtl(args);
    } catch (const UsageError& e) {
        err << "corvane-desk ctl: " << e.what() << "\n" << ctlUsageText();
        return ctlUsage;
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
    if (!socket->writeLine(command.request.dump()) ||
        socket->readLine(line, maxAnswerBytes) != LineSocket::Read::line) {
        err << "corvane-desk ctl: the desk at " << path << " closed the connection\n";
        return ctlNoDesk;
    }
    const Json answer = Json::parse(line, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        err << "corvane-desk ctl: the desk answered something that is not JSON\n";
        return ctlFailed;
    }
    if (!answer.value("ok", false)) {
        err << "corvane-desk ctl: " << answer.value("error", std::string("the desk refused")) << "\n";
        return ctlFailed;
    }
    try {
        if (command.snapshotFile) {
            auto app = guiApplicationIfNone();
            const QImage image = renderSnapshot(member(answer, "state"), command.snapshotScale);
            if (!image.save(QString::fromStdString(*command.snapshotFile), "PNG")) {
                err << "corvane-desk ctl: cannot write " << *command.snapshotFile << "\n";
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
            out << member(member(answer, "state"), command.show.substr(6)).dump(2) << "\n";
        } else if (command.show == "state" || command.show == "window") {
            out << member(answer, command.show).dump(2) << "\n";
        } else if (command.show != "none") {
            out << member(answer, command.show).dump() << "\n";
        }
    } catch (const std::exception& e) {
        err << "corvane-desk ctl: " << e.what() << "\n";
        return ctlFailed;
    }
    return ctlOk;
}

} // namespace corvane::desk
