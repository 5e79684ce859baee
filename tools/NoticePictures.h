#pragma once

#include <QDir>

namespace platform::sim {
class Desktop;
}

// The onboarding window (both pages), the report form, the crash notice and the report alerts, light and
// dark, in English and German, as PNG files in the folder. False when one could not be written.
bool renderNotices(platform::sim::Desktop& desk, const QDir& folder);
