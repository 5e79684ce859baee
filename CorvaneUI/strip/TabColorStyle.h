#pragma once

#include "core/model/TabColor.h"
#include "platform/appkit/Appearance.h"
#include "platform/appkit/Image.h"

#include <string>

namespace corvane::ui {

// The system colour of a tab colour; it follows the appearance by itself.
platform::appkit::DynamicColor nsColor(core::TabColor color);
// "tabBar.color." and the colour's name, looked up.
std::string colorText(core::TabColor color);
// A 12-point image of a filled circle in the colour (a new image each call), described by its text.
platform::appkit::Image swatch(core::TabColor color, platform::appkit::Appearance appearance);

} // namespace corvane::ui
