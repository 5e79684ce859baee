/*
 * Turns pointer events into preview and group actions for dropping a loose window onto another
 * window or group. A down arms the drag, and drags track the target under the pointer once the
 * window itself has moved. Holding on one target long enough, with any required modifier down,
 * shows a preview, and the up groups only while that preview shows. State persists across calls
 * until reset.
 */
#include "core/decide/DragGrouper.h"

namespace corvane::core {

namespace {

// Lets std::visit take one lambda per event kind; the deduction guide builds the type from the
// lambdas.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

DragActions DragGrouper::handle(const DragEvent& event) {
    return std::visit(Overloaded{
                          [this](const DragEvent::Down& e) { return down(e); },
                          [this](const DragEvent::Drag& e) { return drag(e); },
                          [this](const DragEvent::Modifiers& e) { return modifiersChanged(e); },
                          [this](const DragEvent::Tick& e) { return tick(e); },
                          [this](const DragEvent::Up&) { return up(); },
                      },
                      event.value);
}

// since_ is kept because it is reassigned whenever target_ changes, and holdCheck never reads it
// without a target.
void DragGrouper::reset() {
    dragged_.reset();
    moved_ = false;
    target_.reset();
    previewing_ = false;
    mods_.clear();
}

DragActions DragGrouper::holdCheck(double time) {
    if (modifier && !mods_.contains(*modifier)) {
        // The hold counts only while the required key is down.
        since_ = time;
        if (previewing_) {
            previewing_ = false;
            return {DragAction::hidePreview()};
        }
        return {};
    }
    if (previewing_ || !target_) {
        return {};
    }
    // With hold 0.5, a target found at 1.0 previews at the first check at 1.5 or later. A key
    // release seen at 1.3 restarts the count, so after a press at 1.4 the preview comes no sooner
    // than 1.8.
    if (time - since_ >= hold) {
        previewing_ = true;
        return {DragAction::preview(*target_)};
    }
    return {};
}

DragActions DragGrouper::down(const DragEvent::Down& e) {
    // A down while previewing means the up was lost: hide the stale preview and start over.
    DragActions out;
    if (previewing_) {
        out.push_back(DragAction::hidePreview());
    }
    reset();
    // Only a groupable window outside any group starts a drag; otherwise dragged_ stays empty, and
    // later events up to the next down do nothing.
    if (e.window && e.window->groupable && !e.window->group) {
        dragged_ = e.window->id;
    }
    return out;
}

std::optional<DropTarget> DragGrouper::candidate(Point at, const std::vector<ScreenWindow>& windows) const {
    for (const auto& w : windows) {
        if (w.id == dragged_ || !w.rect.contains(at)) {
            continue;
        }
        // The front-most window under the pointer decides, even over a groupable one behind it.
        if (!w.groupable) {
            return std::nullopt;
        }
        return w.group ? DropTarget::group(*w.group) : DropTarget::window(w.id);
    }
    return std::nullopt;
}

DragActions DragGrouper::drag(const DragEvent::Drag& e) {
    if (!dragged_) {
        return {};
    }
    // Modifiers are recorded even before the window moves, so a key pressed early counts once the
    // window does move.
    mods_ = e.modifiers;
    moved_ = moved_ || e.windowMoved;
    // Dragging inside a window's content does not move the window and never offers grouping.
    if (!moved_) {
        return {};
    }
    DragActions out;
    const auto found = candidate(e.at, e.windows);
    // A new target, including none, restarts the hold timer and withdraws any preview of the old
    // one.
    if (found != target_) {
        target_ = found;
        since_ = e.time;
        if (previewing_) {
            previewing_ = false;
            out.push_back(DragAction::hidePreview());
        }
    }
    const auto checked = holdCheck(e.time);
    out.insert(out.end(), checked.begin(), checked.end());
    return out;
}

DragActions DragGrouper::modifiersChanged(const DragEvent::Modifiers& e) {
    if (!dragged_ || !moved_) {
        return {};
    }
    mods_ = e.modifiers;
    return holdCheck(e.time);
}

DragActions DragGrouper::tick(const DragEvent::Tick& e) {
    if (!dragged_ || !moved_) {
        return {};
    }
    return holdCheck(e.time);
}

DragActions DragGrouper::up() {
    DragActions out;
    // Grouping happens only while a preview shows, and previewing_ is set only with a target, so
    // dropping before the hold ends just cancels.
    if (previewing_) {
        out.push_back(DragAction::hidePreview());
        if (dragged_ && target_) {
            out.push_back(DragAction::group(*dragged_, *target_));
        }
    }
    reset();
    return out;
}

} // namespace corvane::core

std::size_t
std::hash<corvane::core::DropTarget>::operator()(const corvane::core::DropTarget& t) const noexcept {
    using corvane::core::DropTarget;
    // Windows hash to even values and groups to odd ones, so a window and a group with the same
    // number never collide.
    if (const auto* w = std::get_if<DropTarget::Window>(&t.value)) {
        return std::hash<std::uint64_t>{}(w->id) * 2;
    }
    return std::hash<std::int64_t>{}(std::get<DropTarget::Group>(t.value).key) * 2 + 1;
}
