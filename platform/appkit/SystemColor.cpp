/*
 * Maps each SystemColor to a display name and a DynamicColor pair of fixed RGBA values, from a
 * table built once on first use. Lookups scan the table linearly. blended mixes two colours
 * channel by channel.
 */
#include "platform/appkit/SystemColor.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform::appkit {

namespace {

struct Entry {
    SystemColor color;
    std::string_view name;
    DynamicColor value;
};

// Colour channels are given as 0–255 integers and alpha as a 0–1 fraction.
QColor rgba(int r, int g, int b, double a = 1.0) {
    return QColor::fromRgbF(float(r) / 255.f, float(g) / 255.f, float(b) / 255.f, float(a));
}

const std::array<Entry, 21>& table() {
    static const std::array<Entry, 21> entries{{
        {SystemColor::accent, "accent", {rgba(0, 122, 255), rgba(10, 132, 255)}},
        {SystemColor::label, "label", {rgba(0, 0, 0, 0.85), rgba(255, 255, 255, 0.85)}},
        {SystemColor::secondaryLabel, "secondaryLabel", {rgba(0, 0, 0, 0.5), rgba(255, 255, 255, 0.55)}},
        {SystemColor::tertiaryLabel, "tertiaryLabel", {rgba(0, 0, 0, 0.26), rgba(255, 255, 255, 0.25)}},
        {SystemColor::separator, "separator", {rgba(0, 0, 0, 0.1), rgba(255, 255, 255, 0.1)}},
        {SystemColor::windowBackground, "windowBackground", {rgba(236, 236, 236), rgba(50, 50, 50)}},
        {SystemColor::controlBackground, "controlBackground", {rgba(255, 255, 255), rgba(30, 30, 30)}},
        {SystemColor::textBackground, "textBackground", {rgba(255, 255, 255), rgba(30, 30, 30)}},
        {SystemColor::selectedContentBackground,
         "selectedContentBackground",
         {rgba(0, 99, 225), rgba(0, 88, 208)}},
        {SystemColor::unemphasizedSelectedContentBackground,
         "unemphasizedSelectedContentBackground",
         {rgba(220, 220, 220), rgba(70, 70, 70)}},
        {SystemColor::alternatingContentBackground0,
         "alternatingContentBackground0",
         {rgba(255, 255, 255), rgba(30, 30, 30)}},
        {SystemColor::alternatingContentBackground1,
         "alternatingContentBackground1",
         {rgba(244, 245, 245), rgba(255, 255, 255, 0.05)}},
        {SystemColor::gridColor, "grid", {rgba(230, 230, 230), rgba(26, 26, 26)}},
        {SystemColor::systemBlue, "systemBlue", {rgba(0, 122, 255), rgba(10, 132, 255)}},
        {SystemColor::systemRed, "systemRed", {rgba(255, 59, 48), rgba(255, 69, 58)}},
        {SystemColor::systemOrange, "systemOrange", {rgba(255, 149, 0), rgba(255, 159, 10)}},
        {SystemColor::systemYellow, "systemYellow", {rgba(255, 204, 0), rgba(255, 214, 10)}},
        {SystemColor::systemGreen, "systemGreen", {rgba(40, 205, 65), rgba(50, 215, 75)}},
        {SystemColor::systemPurple, "systemPurple", {rgba(175, 82, 222), rgba(191, 90, 242)}},
        {SystemColor::systemGray, "systemGray", {rgba(142, 142, 147), rgba(152, 152, 157)}},
        {SystemColor::clear, "clear", {rgba(0, 0, 0, 0), rgba(0, 0, 0, 0)}},
    }};
    return entries;
}

// A colour missing from the table gets the last entry, "clear".
const Entry& entry(SystemColor color) {
    for (const auto& e : table()) {
        if (e.color == color) {
            return e;
        }
    }
    return table().back();
}

} // namespace

DynamicColor systemColor(SystemColor color) {
    return entry(color).value;
}

// Names mostly match the enum, but gridColor's name is "grid".
std::string_view toString(SystemColor color) {
    return entry(color).name;
}

QColor blended(const QColor& color, const QColor& other, double fraction) {
    // The fraction is clamped, so 0 returns `color` and 1 returns `other`.
    const double f = std::clamp(fraction, 0.0, 1.0);
    // Alpha is mixed like the other channels, with no premultiplication. For example, a red
    // channel going from 1.0 toward 0.0 at 0.25 gives 0.75.
    auto mix = [f](float a, float b) { return float(a + (b - a) * f); };
    return QColor::fromRgbF(mix(color.redF(), other.redF()), mix(color.greenF(), other.greenF()),
                            mix(color.blueF(), other.blueF()), mix(color.alphaF(), other.alphaF()));
}

} // namespace platform::appkit
