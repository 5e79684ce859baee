#pragma once

#include "Corvane/hub/StripSurface.h"
#include "CorvaneUI/strip/DropPreview.h"

#include <memory>

namespace corvane::app {

// The hub's reach into the window layer for the engine's strip bars and the drop preview.
StripSurface barSurface(std::shared_ptr<ui::DropPreview> preview);

} // namespace corvane::app
