// Windows that other processes of the desktop own in the way this process owns its own (the desk's clients).
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopState.h"

namespace platform::sim {

cg::WindowNumber Desktop::createWindowFor(Pid owner, cg::WindowLevel level, const Rect& frame) {
    cg::WindowNumber number = 0;
    withState([&](DesktopState& s) {
        WindowSpec spec;
        spec.frame = frame;
        spec.layer = level;
        spec.subrole = "";
        number = s.addWindow(owner, spec, true);
    });
    return number;
}

} // namespace platform::sim
