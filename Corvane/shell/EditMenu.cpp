#include "Corvane/shell/EditMenu.h"

#include "platform/appkit/MainMenu.h"
#include "platform/appkit/Menu.h"

#include <array>
#include <utility>

namespace corvane::app {

namespace appkit = platform::appkit;

void installEditMenu() {
    // Each item's title is its action; a capital key implies shift.
    static constexpr std::array<std::pair<const char*, const char*>, 7> actions{{
        {"performClose:", "w"},
        {"undo:", "z"},
        {"redo:", "Z"},
        {"cut:", "x"},
        {"copy:", "c"},
        {"paste:", "v"},
        {"selectAll:", "a"},
    }};
    auto edit = appkit::Menu::make();
    for (const auto& [action, key] : actions) {
        appkit::MenuItem item;
        item.title = action;
        item.responderAction = action;
        item.keyEquivalent = key;
        edit->addItem(std::move(item));
    }
    auto main = appkit::Menu::make();
    appkit::MenuItem holder;
    holder.submenu = std::move(edit);
    main->addItem(std::move(holder));
    appkit::setMainMenu(std::move(main));
}

} // namespace corvane::app
