#pragma once

#include "platform/appkit/Image.h"

namespace corvane::ui {

// The status item's glyph, its update-dot variant and the application icon, drawn in code.
namespace StatusIcon {

// 18 by 16 points, a template image described as "Corvane".
platform::appkit::Image glyph();
platform::appkit::Image badged(const platform::appkit::Image& image);
platform::appkit::Image appIcon();

} // namespace StatusIcon

} // namespace corvane::ui
