#pragma once

#include "core/store/Modifier.h"
#include "platform/base/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace corvane::core {

// One on-screen window as the drag grouper sees it.
struct ScreenWindow {
    std::uint32_t id = 0;
    Rect rect;
    bool groupable = false;
    // The key of the group holding the window; none for an ungrouped window.
    std::optional<int> group;
    friend bool operator==(const ScreenWindow&, const ScreenWindow&) = default;
};

// What a drop would join: an ungrouped window or a group.
struct DropTarget {
    struct Window {
        std::uint32_t id = 0;
        friend bool operator==(const Window&, const Window&) = default;
    };
    struct Group {
        int key = 0;
        friend bool operator==(const Group&, const Group&) = default;
    };
    std::variant<Window, Group> value;

    static DropTarget window(std::uint32_t id) { return {Window{id}}; }
    static DropTarget group(int key) { return {Group{key}}; }
    friend bool operator==(const DropTarget&, const DropTarget&) = default;
};

// The mouse events fed to the grouper. Times are seconds of system uptime.
struct DragEvent {
    // The left button went down over this window, or over none.
    struct Down {
        std::optional<ScreenWindow> window;
    };
    // A pointer sample while the button is down; `windows` are the on-screen windows front to back.
    struct Drag {
        Point at;
        double time = 0;
        ModifierSet modifiers;
        // The dragged window's own origin has moved since the button went down.
        bool windowMoved = false;
        std::vector<ScreenWindow> windows;
    };
    // The set of held modifier keys changed.
    struct Modifiers {
        ModifierSet modifiers;
        double time = 0;
    };
    // The periodic tick while a drag lasts.
    struct Tick {
        double time = 0;
    };
    struct Up {};

    std::variant<Down, Drag, Modifiers, Tick, Up> value;

    static DragEvent down(std::optional<ScreenWindow> window) { return {Down{std::move(window)}}; }
    static DragEvent drag(Point at, double time, ModifierSet modifiers, bool windowMoved,
                          std::vector<ScreenWindow> windows) {
        return {Drag{at, time, std::move(modifiers), windowMoved, std::move(windows)}};
    }
    static DragEvent modifiers(ModifierSet modifiers, double time) {
        return {Modifiers{std::move(modifiers), time}};
    }
    static DragEvent tick(double time) { return {Tick{time}}; }
    static DragEvent up() { return {Up{}}; }
};

// What the caller is to do, in the order returned.
struct DragAction {
    struct Preview {
        DropTarget target;
        friend bool operator==(const Preview&, const Preview&) = default;
    };
    struct Group {
        std::uint32_t dragged = 0;
        DropTarget onto;
        friend bool operator==(const Group&, const Group&) = default;
    };
    struct HidePreview {
        friend bool operator==(const HidePreview&, const HidePreview&) = default;
    };

    std::variant<Preview, Group, HidePreview> value;

    static DragAction preview(DropTarget target) { return {Preview{target}}; }
    static DragAction group(std::uint32_t dragged, DropTarget onto) { return {Group{dragged, onto}}; }
    static DragAction hidePreview() { return {HidePreview{}}; }
    friend bool operator==(const DragAction&, const DragAction&) = default;
};

using DragActions = std::vector<DragAction>;

// Decides from a stream of mouse events when a window dragged by its title bar has been held over another
// window or group long enough to offer grouping, and what a release does. A plain value: no clock, no
// windows read, nothing performed; use it from one thread at a time.
class DragGrouper {
public:
    DragGrouper(double hold, std::optional<Modifier> modifier) : hold(hold), modifier(modifier) {}

    // Seconds the target must be held before the preview shows; a change counts at the next hold check.
    double hold;
    // When set, the preview needs this key held.
    std::optional<Modifier> modifier;

    DragActions handle(const DragEvent& event);

    bool isPreviewing() const { return previewing_; }
    std::optional<std::uint32_t> dragged() const { return dragged_; }
    bool moved() const { return moved_; }
    std::optional<DropTarget> target() const { return target_; }
    double since() const { return since_; }
    const ModifierSet& mods() const { return mods_; }

private:
    DragActions down(const DragEvent::Down& e);
    DragActions drag(const DragEvent::Drag& e);
    DragActions modifiersChanged(const DragEvent::Modifiers& e);
    DragActions tick(const DragEvent::Tick& e);
    DragActions up();
    void reset();
    DragActions holdCheck(double time);
    std::optional<DropTarget> candidate(Point at, const std::vector<ScreenWindow>& windows) const;

    std::optional<std::uint32_t> dragged_;
    bool moved_ = false;
    std::optional<DropTarget> target_;
    double since_ = 0;
    ModifierSet mods_;
    bool previewing_ = false;
};

} // namespace corvane::core

template <> struct std::hash<corvane::core::DropTarget> {
    std::size_t operator()(const corvane::core::DropTarget& t) const noexcept;
};
