#pragma once

#include <memory>
#include <string_view>

// The application's main menu. An accessory application never shows it; it exists for its key equivalents,
// which act in the application's own windows: a key press with the command key that matches an item of the
// menu or its submenus runs the item's action, or sends its responder action to the key window's focused
// control. Main thread only.
namespace platform::appkit {

class Menu;

// Replaces the main menu (none: no key equivalents).
void setMainMenu(std::shared_ptr<Menu> menu);
std::shared_ptr<Menu> mainMenu();

// Sends a standard action ("undo:", "redo:", "cut:", "copy:", "paste:", "selectAll:", "performClose:") to the
// key window: its focused control, or the first of that control's parents that answers it; "performClose:"
// closes the key window. False when nothing answered.
bool sendResponderAction(std::string_view action);

} // namespace platform::appkit
