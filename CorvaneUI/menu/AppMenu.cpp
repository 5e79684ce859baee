#include "CorvaneUI/menu/AppMenu.h"

#include "CorvaneUI/strip/WindowPicker.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Popover.h"
#include "platform/appkit/StatusItem.h"

#include <utility>

namespace corvane::ui {

AppMenu::AppMenu(std::function<State()> state)
    : menu(platform::appkit::Menu::make()), state(std::move(state)) {}

AppMenu::~AppMenu() = default;

std::shared_ptr<platform::appkit::StatusItem> AppMenu::makeStatusItem() {
    auto item = platform::appkit::StatusBar::statusItem();
    item->menu = menu;
    statusItem = item;
    return item;
}

} // namespace corvane::ui
