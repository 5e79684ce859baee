/*
 * Resolves whether light or dark appearance applies. A widget whose top-level window is a
 * WindowHost takes its owner's effective appearance; anything else falls back to the global
 * interface-style preference.
 */
#include "platform/appkit/Appearance.h"

#include "platform/appkit/Window.h"
#include "platform/appkit/WindowHost.h"
#include "platform/workspace/Preferences.h"

#include <QEvent>
#include <QWidget>

namespace platform::appkit {

Appearance systemAppearance() {
    auto style = workspace::preference(interfaceStyleKey);
    if (style && style->asString() == std::optional<std::string>("Dark")) {
        return Appearance::darkAqua;
    }
    return Appearance::aqua;
}

Appearance effectiveAppearance(const QWidget* widget) {
    if (widget) {
        if (auto* host = dynamic_cast<const WindowHost*>(widget->window())) {
            return host->owner().effectiveAppearance();
        }
    }
    return systemAppearance();
}

int appearanceChangeEventType() {
    // The type is registered on the first call only, so every sender and receiver gets the same
    // number.
    static const int type = QEvent::registerEventType();
    return type;
}

DynamicColor dynamicColor(QColor light, QColor dark) {
    return {std::move(light), std::move(dark)};
}

} // namespace platform::appkit
