#pragma once

#include <QDir>

namespace platform::sim {
class Desktop;
}

// The settings window at each pane, in light and dark, in English, German and Japanese, as
// "settings-<pane>-<language>[-dark].png". False when a picture could not be written.
bool renderSettingsPictures(platform::sim::Desktop& desk, const QDir& folder);
