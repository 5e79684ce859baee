#pragma once

#include "platform/appkit/Image.h"
#include "platform/base/Geometry.h"
#include "platform/cg/Event.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Menus: a model of items, shown as a pop-up panel at a point (or under a status item), rebuilt by a
// callback just before each opening. A click outside or Escape closes it; choosing an item closes the menu
// first and then runs the item's action. Tests and the desk's control see the open menu and choose items as
// a user would. Main thread only.
namespace platform::appkit {

class Menu;
class MenuPanel;

enum class ControlState { off, on, mixed };

struct MenuItem {
    std::string title;
    int tag = 0;
    std::any representedObject;
    ControlState state = ControlState::off;
    std::optional<Image> image; // shown 16 points square
    std::string toolTip;
    // Shown only (the menu does not act on it): the key and its modifiers, e.g. "f" with control+option.
    std::string keyEquivalent;
    cg::EventFlags keyEquivalentModifiers = cg::flagCommand;
    bool enabled = true;
    std::shared_ptr<Menu> submenu;
    bool separator = false;
    bool sectionHeader = false;
    // Runs after the menu closed, with the chosen item.
    std::function<void(const MenuItem&)> action;
    // Without `action`: the standard action sent to the first responder ("copy:", "performClose:").
    std::string responderAction;

    static MenuItem separatorItem();
    static MenuItem sectionHeaderItem(std::string title);
};

// The text of a key equivalent as the menu shows it ("⌃⌥F", "⌘,").
std::string keyEquivalentText(const MenuItem& item);

class Menu : public std::enable_shared_from_this<Menu> {
public:
    static std::shared_ptr<Menu> make(std::string title = {});
    explicit Menu(std::string title);
    ~Menu();

    std::string title;
    std::vector<MenuItem> items;
    // On: items without an action and without a submenu are disabled whatever their flag says.
    bool autoenablesItems = true;
    // Called just before the menu opens, to rebuild its items.
    std::function<void(Menu&)> onWillOpen;
    std::function<void(Menu&)> onDidClose;

    MenuItem& addItem(MenuItem item);
    void addSeparator();
    void removeAllItems();
    bool isSelectable(std::size_t index) const;

    // Opens the menu with its top-left corner at `topLeft` (window-server coordinates), kept on the screen.
    void popUp(corvane::Point topLeft);
    void cancelTracking();
    bool isOpen() const;
    // The menu's panel while open.
    const class Window* window() const;
    // The submenu opened from this one, if any.
    std::shared_ptr<Menu> openSubmenu() const;

    // As a user would: highlights and chooses the item (closing every open menu, then running its action),
    // or opens its submenu. False when the menu is not open or the item cannot be chosen.
    bool choose(std::size_t index);
    // The item under the user's pointer or keys, if any.
    std::optional<std::size_t> highlighted() const;
    void highlight(std::optional<std::size_t> index);

private:
    // A submenu that would leave its screen on the right opens to the left of `flipRightEdge` instead.
    void open(corvane::Point topLeft, std::optional<double> flipRightEdge);
    friend class MenuPanel;
    void closeAll(const std::function<void()>& then);
    void closeSelf();

    std::unique_ptr<MenuPanel> panel_;
    std::weak_ptr<Menu> parent_;
    std::shared_ptr<Menu> openChild_;
};

// The top-level menu open now (the one opened last), if any.
std::shared_ptr<Menu> openMenu();

} // namespace platform::appkit
