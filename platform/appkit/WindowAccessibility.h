#pragma once

#include "platform/cf/Value.h"
#include "platform/cg/WindowList.h"

// What one of this application's windows declares to accessibility clients outside it, as the window
// server hands it on: the window ("AXWindow", its title and frame) with the declared elements of its views
// under it, each with its role, subrole, label, help, value, selected state, actions and frame in
// window-server points, so that a client can find an element by its label and click it. Main thread only.
namespace platform::appkit {

// A dictionary tree; null when the window is not one of this application's.
cf::Value windowAccessibility(cg::WindowNumber window);

} // namespace platform::appkit
