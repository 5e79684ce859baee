/*
 * Keeps the main menu in a function-local static and, while a menu is set, one event preview that
 * turns command-key presses into menu actions. The preview works out the typed character, searches
 * the menu tree depth first for an enabled item with that equivalent and the same command, control
 * and option flags, then runs the item's action on a copy or sends its responder action.
 * sendResponderAction turns an action name into a Qt slot name and looks for a widget answering
 * it, from the key window's first responder up through its parents to the content view.
 */
#include "platform/appkit/MainMenu.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"

#include <QMetaObject>
#include <QWidget>

#include <string>

namespace platform::appkit {

namespace {

struct MainMenuState {
    std::shared_ptr<Menu> menu;
    // Id returned by addEventPreview; 0 while no preview is registered.
    std::uint64_t preview = 0;
};

MainMenuState& mainMenuState() {
    static MainMenuState state;
    return state;
}

// The key equivalent the event types: its character, upper case when shift is held.
std::string typedEquivalent(const cg::Event& event) {
    const bool shift = (event.flags & cg::flagShift) != 0;
    // Looked up unshifted, with the case then chosen from the shift flag, so 's' with shift gives
    // "S" and matches an item whose equivalent is "S".
    const auto text = qtKey(event.keyCode(), false).text;
    // Keys that type nothing, such as arrows or modifiers, can never match an equivalent.
    if (text.isEmpty()) {
        return {};
    }
    return (shift ? text.toUpper() : text.toLower()).toStdString();
}

// Modifiers other than shift must be exactly the item's; shift is told by the equivalent's case.
bool modifiersMatch(const MenuItem& item, cg::EventFlags flags) {
    constexpr cg::EventFlags relevant = cg::flagCommand | cg::flagControl | cg::flagOption;
    // An item with command alone does not match command+option, while shift is ignored here.
    return (flags & relevant) == (item.keyEquivalentModifiers & relevant);
}

const MenuItem* findEquivalent(const Menu& menu, const std::string& typed, cg::EventFlags flags) {
    for (const auto& item : menu.items) {
        // An item with a submenu is only searched through and never matches itself; the first
        // match in menu order wins.
        if (item.submenu) {
            if (const auto* inner = findEquivalent(*item.submenu, typed, flags)) {
                return inner;
            }
            continue;
        }
        if (!item.keyEquivalent.empty() && item.enabled && item.keyEquivalent == typed &&
            modifiersMatch(item, flags)) {
            return &item;
        }
    }
    return nullptr;
}

bool keyEquivalent(const cg::Event& event) {
    const auto menu = mainMenuState().menu;
    // Without a menu, a key-down with command held and a key window, the preview leaves the event
    // alone.
    if (!menu || event.type != cg::keyDown || (event.flags & cg::flagCommand) == 0 || !keyWindow()) {
        return false;
    }
    const auto typed = typedEquivalent(event);
    const MenuItem* item = typed.empty() ? nullptr : findEquivalent(*menu, typed, event.flags);
    if (!item) {
        return false;
    }
    if (item->action) {
        // The action runs on a copy so the item it gets stays valid even if the action changes the
        // menu's items.
        const MenuItem chosen = *item;
        chosen.action(chosen);
        return true;
    }
    return sendResponderAction(item->responderAction);
}

} // namespace

void setMainMenu(std::shared_ptr<Menu> menu) {
    dispatch::assertMain();
    auto& state = mainMenuState();
    state.menu = std::move(menu);
    // Registered once; setting a different menu keeps the same preview, which reads the current
    // menu from the state on every event.
    if (state.menu && state.preview == 0) {
        state.preview =
            addEventPreview([](cg::WindowNumber, const cg::Event& event) { return keyEquivalent(event); });
    } else if (!state.menu && state.preview != 0) {
        removeEventPreview(state.preview);
        state.preview = 0;
    }
}

std::shared_ptr<Menu> mainMenu() {
    return mainMenuState().menu;
}

bool sendResponderAction(std::string_view action) {
    dispatch::assertMain();
    Window* key = keyWindow();
    if (!key || action.empty()) {
        return false;
    }
    // Closing is done by the window itself, not through a slot.
    if (action == "performClose:") {
        key->performClose();
        return true;
    }
    // "copy:" is the slot "copy()".
    std::string name(action);
    // `action` is not empty here, so back() is valid; "paste:" becomes the name "paste" and the
    // signature "paste()".
    if (name.back() == ':') {
        name.pop_back();
    }
    const std::string signature = name + "()";
    QWidget* content = key->contentView();
    QWidget* responder = key->firstResponder();
    // The responder is the window's first responder, else the content view's focus widget, else
    // the content view itself.
    if (!responder && content) {
        responder = content->focusWidget();
    }
    if (!responder) {
        responder = content;
    }
    // The walk stops at the content view, so widgets above it are never asked; the result is
    // whether invokeMethod succeeded.
    for (QWidget* widget = responder; widget; widget = widget->parentWidget()) {
        if (widget->metaObject()->indexOfMethod(signature.c_str()) >= 0) {
            return QMetaObject::invokeMethod(widget, name.c_str());
        }
        if (widget == content) {
            break;
        }
    }
    return false;
}

} // namespace platform::appkit
