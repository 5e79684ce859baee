// Own windows' content and input, announcements and the beep on the simulated desktop.
#include "platform/sim/Desktop.h"
#include "platform/sim/DesktopState.h"

namespace platform::sim {

namespace {

// Changes an own window's content without touching the window list (no new generation).
template <class Change>
void changeOwn(std::mutex& lock, DesktopState& state, cg::WindowNumber number, Change change) {
    // The lock is held for the whole change, so readers such as windowImage never see it half
    // done. An unknown number, or a window not marked own, is silently ignored.
    std::lock_guard held(lock);
    if (SimWindow* w = state.window(number); w && w->own) {
        change(*w);
    }
}

} // namespace

void Desktop::cgSetWindowImage(cg::WindowNumber window, cg::WindowImage image) {
    // An invalid image is dropped before any lock is taken, so the window keeps its previous
    // image.
    if (!image.isValid()) {
        return;
    }
    changeOwn(lock_, *state_, window, [&](SimWindow& w) { w.image = std::move(image); });
}

std::optional<cg::WindowImage> Desktop::cgWindowImage(cg::WindowNumber window) {
    // Unlike the setters, this read goes through windowImage, which does not check ownership, so
    // it returns the image of any window.
    return windowImage(window);
}

void Desktop::cgSetWindowHasShadow(cg::WindowNumber window, bool shadow) {
    changeOwn(lock_, *state_, window, [&](SimWindow& w) { w.shadow = shadow; });
}

void Desktop::cgSetWindowIgnoresMouseEvents(cg::WindowNumber window, bool ignores) {
    changeOwn(lock_, *state_, window, [&](SimWindow& w) { w.ignoresMouse = ignores; });
}

void Desktop::cgSetWindowDescription(cg::WindowNumber window, const cf::Value& description) {
    changeOwn(lock_, *state_, window, [&](SimWindow& w) { w.description = description; });
}

void Desktop::cgSetOwnWindowInputHandler(cg::OwnWindowInput handler) {
    setOwnWindowInputFor(state_->options.ownPid, std::move(handler));
}

void Desktop::cgPostAnnouncement(const std::string& text, int priority) {
    postAnnouncementFor(state_->options.ownPid, text, priority);
}

void Desktop::cgBeep() {
    beepFor(state_->options.ownPid);
}

void Desktop::setOwnWindowInputFor(Pid pid, cg::OwnWindowInput handler) {
    std::lock_guard held(lock_);
    // An empty handler erases the pid's entry instead of being stored, so this call never puts an
    // empty function into ownInput.
    if (handler) {
        state_->ownInput[pid] = std::move(handler);
    } else {
        state_->ownInput.erase(pid);
    }
}

std::optional<cg::WindowImage> Desktop::windowImage(cg::WindowNumber number) const {
    std::lock_guard held(lock_);
    const SimWindow* w = state_->window(number);
    // An unknown window number gives nullopt.
    return w ? w->image : std::nullopt;
}

bool Desktop::windowHasShadow(cg::WindowNumber number) const {
    std::lock_guard held(lock_);
    const SimWindow* w = state_->window(number);
    return w && w->shadow;
}

bool Desktop::windowIgnoresMouseEvents(cg::WindowNumber number) const {
    std::lock_guard held(lock_);
    const SimWindow* w = state_->window(number);
    return w && w->ignoresMouse;
}

cf::Value Desktop::windowDescription(cg::WindowNumber number) const {
    std::lock_guard held(lock_);
    const SimWindow* w = state_->window(number);
    return w ? w->description : cf::Value();
}

std::vector<Desktop::Announcement> Desktop::announcements() const {
    std::lock_guard held(lock_);
    // Returns a copy of the whole log in posting order, so the caller can keep reading it after
    // the lock is released.
    return state_->announcements;
}

int Desktop::beeps() const {
    std::lock_guard held(lock_);
    return state_->beeps;
}

void Desktop::postAnnouncementFor(Pid pid, const std::string& text, int priority) {
    std::lock_guard held(lock_);
    state_->announcements.push_back({pid, text, priority});
}

void Desktop::beepFor(Pid) {
    std::lock_guard held(lock_);
    // The pid is not recorded; only the total count grows.
    ++state_->beeps;
}

void Desktop::setDarkAppearance(bool dark) {
    // Dark stores the string value, while light passes no value at all. The distributed
    // notification then queues a delivery to every observer registered for that name under the
    // current user.
    setPreference("AppleInterfaceStyle", dark ? std::optional(cf::Value(std::string("Dark"))) : std::nullopt);
    wsPostDistributedNotification("AppleInterfaceThemeChangedNotification");
}

} // namespace platform::sim
