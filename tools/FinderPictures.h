#pragma once

#include <QDir>

namespace platform::sim {
class Desktop;
}

// The tab finder (its list, and a search that finds nothing) and the name prompt (naming a tab, naming a
// saved group), light and dark, in English, German and Japanese, as PNG files in the folder. False when one
// could not be written.
bool renderFinderPictures(platform::sim::Desktop& desk, const QDir& folder);
