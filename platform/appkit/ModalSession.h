#pragma once

#include <functional>

namespace platform::appkit {
class Window;
}

// Runs a modal window until it is answered: in production a nested Qt loop (main-queue work keeps
// running), on virtual time never waiting: `answered` is checked once after `opened` ran (a test's
// responder), and an unanswered session is cancelled. Shared by alerts and file panels.
namespace platform::appkit {

using ModalResponse = int;

void runModalSession(const std::function<void()>& opened, const std::function<bool()>& answered,
                     const std::function<void()>& cancel, std::function<void()>& stop);

// A sheet: hangs from the top of its parent (under the title bar), centred, in front of it; its completion
// runs once when it ends.
class Sheet {
public:
    void begin(Window& sheet, Window& parent, std::function<void(ModalResponse)> completion);
    bool isOpen() const { return parent_ != nullptr; }
    void end(ModalResponse response);

private:
    Window* parent_ = nullptr;
    std::function<void(ModalResponse)> completion_;
};

} // namespace platform::appkit
