// The status menu's commands, the update dot, About and detaching newly excluded applications.
#include "Corvane/shell/AppShell.h"
#include "CorvaneUI/menu/AppMenu.h"

namespace corvane::app {

void AppShell::installMenu() {
    std::weak_ptr<AppShell> weak = weak_from_this();
    menu = std::make_unique<ui::AppMenu>([weak] {
        auto self = weak.lock();
        return self ? self->menuState() : ui::AppMenuState{};
    });
    menu->onQuit = [weak] {
        if (auto self = weak.lock()) {
            self->quitNow();
        }
    };
    wireOrganizeMenu(*menu);
    statusItem = menu->makeStatusItem();
}

ui::AppMenuState AppShell::menuState() {
    return {};
}

} // namespace corvane::app
