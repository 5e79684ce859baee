#pragma once

#include <QDir>

namespace platform::sim {
class Desktop;
}

// The status item's icon with and without its update badge, and the status menu with a group's submenu
// open, light and dark, the menu in English, German and Japanese, as PNG files in the folder. False when
// one could not be written.
bool renderMenuPictures(platform::sim::Desktop& desk, const QDir& folder);
