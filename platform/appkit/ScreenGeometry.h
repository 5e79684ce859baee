#pragma once

#include "platform/base/Geometry.h"

// Frames of this application's windows come in two systems: the framework's (origin at the bottom-left of
// the first screen, y up) and the window server's (origin at its top-left, y down). Every conversion goes
// through these, with the first screen's height read afresh each time (0 without screens).
namespace platform::appkit {

double mainScreenHeight();
corvane::Rect toServer(const corvane::Rect& cocoa);
corvane::Rect toCocoa(const corvane::Rect& server);
corvane::Point toServer(corvane::Point cocoa);
corvane::Point toCocoa(corvane::Point server);
// The backing scale of the screen that holds most of the rectangle (window-server coordinates); 2 when no
// screen does.
double backingScale(const corvane::Rect& server);

} // namespace platform::appkit
