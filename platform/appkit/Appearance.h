#pragma once

#include <QColor>

#include <functional>
#include <optional>
#include <string_view>

class QWidget;

// Light and dark appearance. The system's appearance is the user's global preference "AppleInterfaceStyle"
// ("Dark" for dark), announced by the distributed notification "AppleInterfaceThemeChangedNotification";
// a window may override it for its content (Window::setAppearance).
namespace platform::appkit {

enum class Appearance { aqua, darkAqua };

inline constexpr std::string_view interfaceStyleKey = "AppleInterfaceStyle";
inline constexpr std::string_view themeChangedNotification = "AppleInterfaceThemeChangedNotification";

Appearance systemAppearance();
// The appearance the widget draws in: its window's override, else the system's.
Appearance effectiveAppearance(const QWidget* widget);

// The event every widget of a window receives when the appearance it draws in changed (the views' "did
// change effective appearance").
int appearanceChangeEventType();

// A colour with a light and a dark value, resolved when drawn.
struct DynamicColor {
    QColor light;
    QColor dark;

    QColor resolved(Appearance appearance) const { return appearance == Appearance::darkAqua ? dark : light; }
    QColor resolved(const QWidget* widget) const { return resolved(effectiveAppearance(widget)); }
    friend bool operator==(const DynamicColor&, const DynamicColor&) = default;
};

DynamicColor dynamicColor(QColor light, QColor dark);

} // namespace platform::appkit
