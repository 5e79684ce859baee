/*
 * Runs modal windows and places sheets. runModalSession calls `opened`, returns at once if already
 * answered, cancels on virtual time, and otherwise runs a nested Qt event loop until the `stop` it
 * fills in is called. A Sheet records its parent and completion on begin and runs the completion
 * once on end.
 */
#include "platform/appkit/ModalSession.h"

#include "platform/appkit/Window.h"
#include "platform/dispatch/Scheduler.h"

#include <QEventLoop>

#include <cmath>

namespace platform::appkit {

// `stop` is the caller's slot: it holds a function quitting the loop only while the loop runs and
// is emptied afterwards.
void runModalSession(const std::function<void()>& opened, const std::function<bool()>& answered,
                     const std::function<void()>& cancel, std::function<void()>& stop) {
    if (opened) {
        opened();
    }
    if (answered()) {
        return;
    }
    if (scheduler().isVirtual()) {
        // Nobody else can answer on virtual time: cancelled rather than left waiting.
        cancel();
        return;
    }
    QEventLoop loop;
    // The lambda captures the local loop by reference, which is why `stop` is cleared as soon as
    // exec returns.
    stop = [&loop] { loop.quit(); };
    loop.exec();
    stop = nullptr;
}

void Sheet::begin(Window& sheet, Window& parent, std::function<void(ModalResponse)> completion) {
    const Rect p = parent.serverFrame();
    const Rect own = sheet.serverFrame();
    // Centred on the parent and rounded: a parent at x 100 and 600 wide with a 300-wide sheet
    // gives x 250, placed titleBarHeight below the parent's top.
    sheet.setServerFrame(
        {std::round(p.midX() - own.width() / 2), p.y() + titleBarHeight, own.width(), own.height()});
    parent_ = &parent;
    completion_ = std::move(completion);
}

void Sheet::end(ModalResponse response) {
    if (!parent_) {
        return;
    }
    parent_ = nullptr;
    // The completion is taken out and cleared before it is called, so an end reached from within
    // it finds the sheet closed and does nothing.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) {
        completion(response);
    }
}

} // namespace platform::appkit
