// Placeholder until its own work lands: the shell's menu already calls it.
#include "Corvane/shell/AppShell.h"

namespace corvane::app {

void AppShell::wireOrganizeMenu(ui::AppMenu&) {}

} // namespace corvane::app
