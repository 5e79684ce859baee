/*
 * Builds the single table that maps each ctl command word to a Spec: the value options and flag
 * options its words may carry, and a build function that turns parsed Words into a CtlCommand.
 * parseCtl looks a command up here, makes Words from the rest of the line using that Spec's option
 * lists, and then calls build. Build checks the positional count with expect, fills request with a
 * JSON object whose "op" names the operation, and may set show to choose which part of the reply
 * is printed. The helpers above the table cover the patterns several commands repeat: one
 * whole-number argument, a point, and the window options.
 */
#include "desk/CtlCommands.h"

namespace corvane::desk {

using namespace platform::desk;

namespace {

// A command that takes one whole-number argument under `key`.
Spec one(std::string op, std::string key) {
    // The lambda captures copies of op and key, so it stays valid after the call returns. For
    // example, one("hang", "pid") on the word 42 gives {"op":"hang","pid":42}, and a word that is
    // not a whole number makes whole throw UsageError.
    return {{}, {}, [op, key](const Words& w, CtlCommand& c) {
                w.expect(1);
                c.request = Json{{"op", op}, {key, w.whole(0)}};
            }};
}

// `--button left|right|middle` of a pointer command, into the request.
void buttonOption(const Words& w, Json& request) {
    // This is only reached when --button was given. The calling Spec must list --button among its
    // value options, or Words rejects the word as unknown before build runs.
    if (auto b = w.option("--button")) {
        if (*b != "left" && *b != "right" && *b != "middle") {
            throw UsageError("--button is left, right or middle");
        }
        request["button"] = *b;
    }
}

// A command at one point; `button` names the button of a click, else --button may.
Spec pointCommand(std::string op, std::optional<std::string> button = std::nullopt) {
    std::vector<std::string> valueOptions;
    // --button is offered only when no fixed button is given and the command is not a move. So
    // `mouse-move 5 5 --button left` fails in Words as an unknown option, while mouse-down accepts
    // it.
    if (!button && op != "mouseMove") {
        valueOptions.push_back("--button");
    }
    return {valueOptions, {}, [op, button](const Words& w, CtlCommand& c) {
                // The two positional words are the x and y. point reads them as numbers, so
                // fractions such as 10.5 are accepted.
                w.expect(2);
                c.request = Json{{"op", op}, {"point", point(w, 0)}};
                // A fixed button, as in right-click or middle-click, always wins. In that case
                // buttonOption is never consulted, and --button is not an accepted option at all.
                if (button) {
                    c.request["button"] = *button;
                } else {
                    buttonOption(w, c.request);
                }
            }};
}

using OptionKeys = std::initializer_list<std::pair<const char*, const char*>>;

// The options given as text, each into the request under its key.
void textOptions(const Words& w, Json& r, OptionKeys keys) {
    // An option that was not given adds no key at all, so the request never carries an empty value
    // for it.
    for (const auto& [option, key] : keys) {
        if (auto v = w.option(option)) {
            r[key] = *v;
        }
    }
}

// The options given as whole numbers, each into the request under its key.
void wholeOptions(const Words& w, Json& r, OptionKeys keys) {
    for (const auto& [option, key] : keys) {
        if (auto v = w.option(option)) {
            // integer throws UsageError on anything but a plain whole number; for example, --layer
            // 3.5 is refused.
            r[key] = integer(*v);
        }
    }
}

// The options of a window that add-window and launch-window share, and those given.
std::vector<std::string> windowValueOptions(std::vector<std::string> more) {
    // The caller's extra options are appended to these seven. add-window gets the seven plus
    // --space and --number, while launch-window gets only the seven.
    std::vector<std::string> options{"--title",    "--frame", "--subrole", "--min-size",
                                     "--max-size", "--layer", "--document"};
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// These two flags take no value, and both window commands accept them.
std::vector<std::string> windowFlagOptions() {
    return {"--fixed-size", "--minimized"};
}

// This reads only what Words holds, so the Spec's option lists decide which of these can appear.
// --frame must be four comma-separated numbers and each size two; for example, --frame 0,0,800,600
// gives frame [0,0,800,600].
void windowOptions(const Words& w, Json& r) {
    textOptions(w, r, {{"--title", "title"}, {"--subrole", "subrole"}, {"--document", "document"}});
    wholeOptions(w, r, {{"--layer", "layer"}});
    if (auto v = w.option("--frame")) {
        r["frame"] = numberList(*v, 4);
    }
    if (auto v = w.option("--min-size")) {
        r["minSize"] = numberList(*v, 2);
    }
    if (auto v = w.option("--max-size")) {
        r["maxSize"] = numberList(*v, 2);
    }
    // The flag is inverted into resizable false. Without the flag, no resizable key is sent.
    if (w.flag("--fixed-size")) {
        r["resizable"] = false;
    }
    if (w.flag("--minimized")) {
        r["minimized"] = true;
    }
}

} // namespace

// The map is built once, by the immediately invoked lambda, on the first call. A function-local
// static is initialised once even if several threads make that first call together. Every later
// call returns the same map by reference.
const std::map<std::string, Spec>& commands() {
    static const std::map<std::string, Spec> table = [] {
        std::map<std::string, Spec> t;
        // help accepts any words and ignores them. It only sets help and leaves request untouched.
        t["help"] = {{}, {}, [](const Words&, CtlCommand& c) { c.help = true; }};
        t["ping"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                         w.expect(0);
                         c.request = Json{{"op", "ping"}};
                     }};
        t["state"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                          w.expect(0);
                          c.request = Json{{"op", "state"}};
                          c.show = "state";
                      }};
        // With no word, list uses the whole list view of a state reply. With one word, show
        // becomes a path into the state, so `list apps` and `list applications` both give
        // state.applications.
        t["list"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                         c.request = Json{{"op", "state"}};
                         c.show = "list";
                         if (w.count() == 0) {
                             return;
                         }
                         w.expect(1);
                         // This map is static, so the aliases are built once across calls. Both
                         // spellings of applications lead to the same key.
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
        // This entry's build is replaced by the second assignment to window below, so the build
        // from one() never runs.
        t["window"] = one("window", "number");
        t["announcements"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                                  w.expect(0);
                                  c.request = Json{{"op", "state"}};
                                  c.show = "state.announcements";
                              }};
        t["choose"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                           w.expect(2);
                           c.request = Json{{"op", "choose"}, {"window", w.whole(0)}, {"index", w.whole(1)}};
                       }};
        // Only build is replaced, and the empty option lists from one() are kept. It sends the
        // same request and also sets show to window.
        t["window"].build = [](const Words& w, CtlCommand& c) {
            w.expect(1);
            c.request = Json{{"op", "window"}, {"number", w.whole(0)}};
            c.show = "window";
        };
        t["ax"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                       w.expect(1);
                       c.request = Json{{"op", "ax"}, {"number", w.whole(0)}};
                       c.show = "ax";
                   }};
        // --scale is a value option, so `snapshot out.png --scale 2` reads 2. The file name goes
        // into snapshotFile and is kept out of the request, which asks for the state with images.
        t["snapshot"] = {{"--scale"}, {}, [](const Words& w, CtlCommand& c) {
                             w.expect(1);
                             c.request = Json{{"op", "state"}, {"images", true}};
                             c.snapshotFile = w.at(0);
                             if (auto s = w.option("--scale")) {
                                 c.snapshotScale = number(*s);
                                 // The test is written as a negation so that NaN, which number
                                 // accepts from text such as nan, also fails. For example, 0 and
                                 // 4.5 are rejected and 4 passes.
                                 if (!(c.snapshotScale > 0 && c.snapshotScale <= 4)) {
                                     throw UsageError("--scale is above 0 and at most 4");
                                 }
                             }
                         }};
        t["add-app"] = {
            {"--pid", "--bundle-id", "--name", "--policy"}, {"--watch"}, [](const Words& w, CtlCommand& c) {
                // There are no positional words; every field comes from options, and a pid left
                // out is simply absent from the request. show then picks the pid out of the reply.
                w.expect(0);
                c.request = Json{{"op", "addApp"}};
                wholeOptions(w, c.request, {{"--pid", "pid"}});
                textOptions(w, c.request,
                            {{"--bundle-id", "bundleID"}, {"--name", "name"}, {"--policy", "policy"}});
                // --watch is a flag, so watch is set only when it is present; otherwise no watch
                // key is sent.
                if (w.flag("--watch")) {
                    c.request["watch"] = true;
                }
                c.show = "pid";
            }};
        t["install-app"] = {
            {"--name", "--path", "--policy", "--delay"}, {}, [](const Words& w, CtlCommand& c) {
                w.expect(1);
                // The bundle identifier is the one positional word, and it is sent as text without
                // any check.
                c.request = Json{{"op", "installApp"}, {"bundleID", w.at(0)}};
                textOptions(w, c.request,
                            {{"--name", "name"}, {"--path", "bundlePath"}, {"--policy", "policy"}});
                // --delay is the only numeric option here, and it is sent under the key delayMs.
                wholeOptions(w, c.request, {{"--delay", "delayMs"}});
            }};
        // An empty extra list is passed, so --space and --number are not accepted here, unlike for
        // add-window.
        t["launch-window"] = {windowValueOptions({}), windowFlagOptions(), [](const Words& w, CtlCommand& c) {
                                  w.expect(1);
                                  c.request = Json{{"op", "addLaunchWindow"}, {"bundleID", w.at(0)}};
                                  windowOptions(w, c.request);
                              }};
        t["launch"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                           w.expect(1);
                           c.request = Json{{"op", "launch"}, {"bundleID", w.at(0)}};
                           c.show = "pid";
                       }};
        t["open-document"] = {
            {}, {}, [](const Words& w, CtlCommand& c) {
                w.expect(2);
                c.request = Json{{"op", "openDocument"}, {"path", w.at(0)}, {"bundleID", w.at(1)}};
                c.show = "pid";
            }};
        t["quit"] = one("quit", "pid");
        // remove-app builds exactly the same quit request as quit; only the command word differs.
        t["remove-app"] = one("quit", "pid");
        t["hang"] = one("hang", "pid");
        t["revive"] = one("revive", "pid");
        t["activate"] = one("activate", "pid");
        t["hide"] = one("hide", "pid");
        t["unhide"] = one("unhide", "pid");
        t["trust"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                          w.expect(1);
                          // Only the words grant and revoke pass. on becomes true for grant and
                          // false for revoke.
                          if (w.at(0) != "grant" && w.at(0) != "revoke") {
                              throw UsageError("trust grant or trust revoke");
                          }
                          c.request = Json{{"op", "trust"}, {"on", w.at(0) == "grant"}};
                      }};
        t["add-window"] = {windowValueOptions({"--space", "--number"}), windowFlagOptions(),
                           [](const Words& w, CtlCommand& c) {
                               w.expect(1);
                               // The pid is positional and must be a whole number. show picks the
                               // new window's number out of the reply.
                               c.request = Json{{"op", "addWindow"}, {"pid", w.whole(0)}};
                               windowOptions(w, c.request);
                               wholeOptions(w, c.request, {{"--space", "space"}, {"--number", "number"}});
                               c.show = "number";
                           }};
        t["remove-window"] = one("removeWindow", "number");
        t["raise"] = one("raise", "number");
        t["minimize"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                             w.expect(1);
                             // minimize and deminimize both send op minimize and differ only in
                             // on.
                             c.request = Json{{"op", "minimize"}, {"number", w.whole(0)}, {"on", true}};
                         }};
        t["deminimize"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                               w.expect(1);
                               c.request = Json{{"op", "minimize"}, {"number", w.whole(0)}, {"on", false}};
                           }};
        t["move"] = {
            {}, {}, [](const Words& w, CtlCommand& c) {
                w.expect(3);
                // move, resize and set-frame all send setFrame. move leaves size out and resize
                // leaves origin out; the setFrame handler keeps the window's current value for
                // whichever part is absent.
                c.request = Json{{"op", "setFrame"}, {"number", w.whole(0)}, {"origin", point(w, 1)}};
            }};
        t["resize"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                           w.expect(3);
                           // Width and height are read as any numbers; nothing here checks that
                           // they are positive.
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
        // As with window, this replaces the build from one() so that show picks the new Space out
        // of the reply.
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
        t["drag"] = {{"--steps", "--hold", "--duration", "--button"},
                     {"--no-release"},
                     [](const Words& w, CtlCommand& c) {
                         // The four positional numbers are the from x,y at positions 0 and 1 and
                         // the to x,y at 2 and 3. Each option is added only when it is given.
                         w.expect(4);
                         Json r{{"op", "drag"}, {"from", point(w, 0)}, {"to", point(w, 2)}};
                         if (auto s = w.option("--steps")) {
                             r["steps"] = integer(*s);
                         }
                         if (auto h = w.option("--hold")) {
                             r["holdMs"] = integer(*h);
                         }
                         if (auto d = w.option("--duration")) {
                             r["durationMs"] = integer(*d);
                         }
                         buttonOption(w, r);
                         // --no-release sends release false. Without it, no release key is sent.
                         if (w.flag("--no-release")) {
                             r["release"] = false;
                         }
                         c.request = r;
                     }};
        // click takes no --button; right-click and middle-click below are its fixed-button forms.
        t["click"] = {{"--count"}, {}, [](const Words& w, CtlCommand& c) {
                          w.expect(2);
                          c.request = Json{{"op", "click"}, {"point", point(w, 0)}};
                          if (auto n = w.option("--count")) {
                              c.request["count"] = integer(*n);
                          }
                      }};
        t["right-click"] = pointCommand("click", "right");
        t["middle-click"] = pointCommand("click", "middle");
        t["scroll"] = {{}, {"--precise"}, [](const Words& w, CtlCommand& c) {
                           // Positions 0 and 1 are the point, and 2 and 3 are dx and dy. precise
                           // is always sent, as false when the flag is absent.
                           w.expect(4);
                           c.request = Json{{"op", "scroll"},
                                            {"point", point(w, 0)},
                                            {"dx", w.num(2)},
                                            {"dy", w.num(3)},
                                            {"precise", w.flag("--precise")}};
                       }};
        t["keys"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                         w.expect(0);
                         c.request = Json{{"op", "state"}};
                         c.show = "state.keys";
                     }};
        t["flags"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                          w.expect(1);
                          Json names = Json::array();
                          // The one word is split on commas into names, so shift,command gives
                          // ["shift","command"] and none gives an empty array. An empty piece, as
                          // in shift,,command, is kept as an empty name, and names are not checked
                          // here.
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
                        // Neither flag means a full press, with down and up both true. --down
                        // alone gives up false, and --up alone gives down false.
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
        t["reopen"] = {
            {}, {"--visible"}, [](const Words& w, CtlCommand& c) {
                w.expect(1);
                c.request = Json{{"op", "reopen"}, {"pid", w.whole(0)}, {"visible", w.flag("--visible")}};
            }};
        t["terminate"] = one("terminate", "pid");
        t["press-hot-key"] = {
            {}, {}, [](const Words& w, CtlCommand& c) {
                w.expect(2);
                c.request = Json{{"op", "pressHotKey"}, {"keyCode", w.whole(0)}, {"modifiers", w.whole(1)}};
            }};
        t["take-hot-key"] = {{}, {"--release"}, [](const Words& w, CtlCommand& c) {
                                 w.expect(2);
                                 // taken is true unless --release is given.
                                 c.request = Json{{"op", "takeHotKey"},
                                                  {"keyCode", w.whole(0)},
                                                  {"modifiers", w.whole(1)},
                                                  {"taken", !w.flag("--release")}};
                             }};
        t["opened-urls"] = {{}, {}, [](const Words& w, CtlCommand& c) {
                                w.expect(0);
                                c.request = Json{{"op", "openedURLs"}};
                                // show picks the list of opened addresses out of the reply.
                                c.show = "urls";
                            }};
        return t;
    }();
    return table;
}

} // namespace corvane::desk
