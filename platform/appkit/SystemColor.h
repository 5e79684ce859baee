#pragma once

#include "platform/appkit/Appearance.h"

// The system's named colours, each with its light and dark value, in one table.
namespace platform::appkit {

enum class SystemColor {
    accent,
    label,
    secondaryLabel,
    tertiaryLabel,
    separator,
    windowBackground,
    controlBackground,
    textBackground,
    selectedContentBackground,
    unemphasizedSelectedContentBackground,
    alternatingContentBackground0,
    alternatingContentBackground1,
    gridColor,
    systemBlue,
    systemRed,
    systemOrange,
    systemYellow,
    systemGreen,
    systemPurple,
    systemGray,
    clear,
};

DynamicColor systemColor(SystemColor color);
std::string_view toString(SystemColor color);

// Blends `color` with `other` at `fraction` (0 keeps the colour, 1 gives the other one).
QColor blended(const QColor& color, const QColor& other, double fraction);

} // namespace platform::appkit
