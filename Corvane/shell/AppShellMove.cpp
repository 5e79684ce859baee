// Placeholder until its own work lands: the shell's start and menu already call it.
#include "Corvane/shell/AppShell.h"

namespace corvane::app {

void AppShell::offerMove() {}

} // namespace corvane::app
