/*
 * Holds the help text that ctl prints, as a single raw string literal returned by pointer. A
 * string literal has static storage, so the pointer stays valid for the whole run and callers need
 * neither copy it nor free it.
 */
#include "desk/Ctl.h"

namespace corvane::desk {

// The text is written by hand, and nothing derives it from the command table. A command or option
// added to the Spec table appears here only once it is written in. Where a reader can compare the
// two, the printed option lists agree with the Specs: mouse-move takes no --button, click takes
// only --count, and launch-window lacks the --space and --number that add-window has.
const char* ctlUsageText() {
    // Because this is a raw literal, quotes, brackets and dollar signs need no escapes. The
    // closing delimiter sits on its own line, so the text ends with a newline after the last line
    // of help.
    return R"(usage: corvane-desk ctl [--socket PATH] COMMAND [ARGS...]

Inspect:
  list [apps|windows|displays]   applications and windows (JSON); or one part
  state                          everything the desk shows (JSON)
  window NUMBER                  one window (JSON)
  snapshot FILE.png [--scale S]  a picture of the whole desktop (clients' windows as they drew them)
  announcements                  what clients asked accessibility clients to speak (JSON)
  ax NUMBER                      what a client's own window declares to accessibility clients: a tree of
                                 roles, labels, values, actions and frames in desk points (JSON)
  keys                           the last key events and what became of each: delivered to the active
                                 application or swallowed by an event tap (JSON)
  ping
  help                           this list
Applications:
  add-app [--pid P] [--bundle-id ID] [--name NAME] [--policy regular|accessory|prohibited] [--watch]
  quit PID                       the application quits (remove-app is the same)
  hang PID | revive PID          stop / resume answering accessibility calls
  activate PID | hide PID | unhide PID
  trust grant|revoke             accessibility access of every client
  install-app BUNDLE_ID [--name NAME] [--path PATH] [--policy POLICY] [--delay MS]
                                 launchable by bundle identifier, installed at PATH (default
                                 /Applications/NAME.app); its windows and documents appear MS milliseconds
                                 (default 0, at most 60000) after it was launched
  launch-window BUNDLE_ID [--title T] [--frame X,Y,W,H] [--subrole S] [--min-size W,H] [--max-size W,H]
                [--layer L] [--document PATH] [--fixed-size] [--minimized]
                                 a window the installed application opens each time it starts
  launch BUNDLE_ID               the workspace launches the application (a running one is answered);
                                 prints its pid
  open-document PATH BUNDLE_ID   the application opens the document, launched first if it is not running:
                                 a window of PATH appears after its delay; prints its pid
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
                                 down, drag and up take [--button left|right|middle] (default left)
  drag X1 Y1 X2 Y2 [--steps N] [--duration MS] [--hold MS] [--button B] [--no-release]
                                 N steps (default 10) spread over MS (default 300), then hold, then up
  click X Y [--count N]          N clicks (default 1) inside the double-click interval: N 2 is a double click
  right-click X Y | middle-click X Y
  scroll X Y DX DY [--precise]   the wheel at X Y: DX, DY lines (points with --precise, as from a
                                 trackpad); DY above 0 scrolls up, DX above 0 left
  flags none|NAME[,NAME...]      shift, control, option, command, capslock
  key CODE [--down|--up] [--repeat]   a press is down then up
  disable-taps [--by-user-input]
  notify NOTIFICATION            post a workspace notification (e.g. didWake)
  choose NUMBER INDEX            click item INDEX of a client's open menu or alert NUMBER (see `window`)
The application's services:
  reopen PID [--visible] | terminate PID   the system's reopen / terminate request to a client
  press-hot-key CODE MODIFIERS   the user presses a global hot key (MODIFIERS in decimal: control 4096,
                                 option 2048, shift 512, command 256, added up)
  take-hot-key CODE MODIFIERS [--release]  another application holds (or lets go of) the combination
  opened-urls                    the addresses the applications opened (JSON)
The socket is PATH, else $CORVANE_DESK, else $XDG_RUNTIME_DIR/corvane-desk.sock (/tmp/corvane-desk-UID.sock).
To watch the desk live and use it with the mouse and keyboard: corvane-desk view [--socket PATH] [--scale S].
)";
}

} // namespace corvane::desk
