#pragma once

#include "platform/appkit/FilePanel.h"

#include <memory>

namespace corvane::ui {

// An open or save panel whose buttons speak the interface language. Main thread only.
std::unique_ptr<platform::appkit::FilePanel> makeFilePanel(platform::appkit::FilePanel::Kind kind);

} // namespace corvane::ui
