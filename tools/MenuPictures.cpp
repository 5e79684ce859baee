/*
 * Renders the status item and its menu into pictures. For each appearance, then each language, it
 * builds a fresh AppMenu fed by menuState() and creates its status item. On the first language
 * only, it saves the bare item, plain and then badged. It then clicks the item, opens the first
 * entry with a submenu, composites the item, menu and submenu windows, and saves them. Each pass
 * then closes the menu and removes the item. The desktop's dark setting and the interface language
 * are global state, so they are put back to light and system at the end.
 */
#include "tools/MenuPictures.h"
#include "tools/PictureFile.h"

#include "CorvaneUI/form/InterfaceLanguage.h"
#include "CorvaneUI/menu/AppMenu.h"
#include "CorvaneUI/menu/StatusIcon.h"
#include "core/common/Uuid.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/StatusItem.h"
#include "platform/appkit/Window.h"
#include "platform/sim/Desktop.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

using namespace corvane;
namespace appkit = platform::appkit;

namespace {

// The same pid as the Notes app that main() adds to the desktop, so that the icon lookup finds an
// application.
constexpr platform::Pid notesPid = 501;

// Two groups (the first with a long title and an icon per tab), a saved group and an update waiting.
ui::AppMenuState menuState() {
    ui::AppMenuState state;
    state.groups = {{"Groceries", "Trip to the coast — packing list and bookings", "Reading list"},
                    {"Inbox", "Drafts"}};
    const auto icon = appkit::applicationIcon(notesPid, 16);
    // Only the first group's three tabs get an icon; the second group's list is empty.
    state.icons = {{icon, icon, icon}, {}};
    // One active tab index per group: the second tab of the first group, and the first tab of the
    // second group.
    state.active = {1, 0};
    state.groupIDs = {core::Uuid::random(), core::Uuid::random()};
    state.presets = {"Morning"};
    state.canRestore = true;
    state.groupApp = "Notes";
    state.findShortcut = true;
    state.update = "2.1";
    return state;
}

// Lets pending work, animations and the display pass run.
void settle(platform::sim::Desktop& desk) {
    // Virtual time moves 300 ms first, so animations and timers that fall due are run by
    // runUntilIdle().
    desk.advance(std::chrono::milliseconds(300));
    desk.runUntilIdle();
}

} // namespace

bool renderMenuPictures(platform::sim::Desktop& desk, const QDir& folder) {
    bool ok = true;
    for (const auto appearance : pictureAppearances) {
        desk.setDarkAppearance(appearance == appkit::Appearance::darkAqua);
        settle(desk);
        const std::string look = appearance == appkit::Appearance::darkAqua ? "-dark" : "";
        for (const auto language : pictureLanguages) {
            ui::adoptInterfaceLanguage(language);
            ui::AppMenu menu([] { return menuState(); });
            auto item = menu.makeStatusItem();
            // The icon does not depend on the language, so it is saved once per appearance, with
            // the first language.
            if (language == pictureLanguages[0]) {
                for (const bool badge : {false, true}) {
                    if (badge) {
                        item->button()->setImage(ui::StatusIcon::badged(ui::StatusIcon::glyph()));
                    }
                    settle(desk);
                    // The save comes before "&& ok", so it still runs after an earlier failure.
                    ok = savePicture(composite({item->window()}, appearance), folder,
                                     std::string("status-icon") + (badge ? "-badge" : "") + look) &&
                         ok;
                }
            }
            item->performClick();
            settle(desk);
            auto open = appkit::openMenu();
            if (!open) {
                std::fprintf(stderr, "strip-pictures: the status menu did not open\n");
                ok = false;
                continue;
            }
            // The first entry that has a submenu and is not a separator is chosen. If there is
            // none, only the item and the menu are composited.
            for (std::size_t i = 0; i < open->items.size(); ++i) {
                if (open->items[i].submenu && !open->items[i].separator) {
                    open->choose(i);
                    break;
                }
            }
            settle(desk);
            std::vector<const appkit::Window*> windows{item->window(), open->window()};
            if (auto sub = open->openSubmenu()) {
                windows.push_back(sub->window());
            }
            ok = savePicture(composite(windows, appearance), folder,
                             pictureName("status-menu", language, appearance)) &&
                 ok;
            // The menu is closed and the item removed before the next language builds its own.
            open->cancelTracking();
            appkit::StatusBar::removeStatusItem(item);
            settle(desk);
        }
    }
    desk.setDarkAppearance(false);
    ui::adoptInterfaceLanguage(core::Language::system);
    return ok;
}
