#pragma once

#include <QDir>

namespace platform::sim {
class Desktop;
}

// The onboarding window (both pages, the ready page also with a drag modifier), the crash notice, the report
// alerts with the report form empty, with files attached and with files refused, and the move's alerts,
// light and dark, in English, German and Japanese, as PNG files in the folder. False when one could not be
// written.
bool renderNotices(platform::sim::Desktop& desk, const QDir& folder);
