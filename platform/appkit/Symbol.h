#pragma once

#include "platform/appkit/Image.h"

#include <string_view>

// The named system symbols Corvane uses, drawn by our own code at a point size and weight: "chevron.left",
// "chevron.right", "plus", "xmark", "magnifyingglass", "arrow.down.circle", "arrow.down.circle.fill",
// "questionmark.circle", "gearshape", "rectangle.stack", "keyboard", "plus.rectangle.on.rectangle",
// "hand.raised.fill", "hand.point.up.left.fill". Symbols are template images.
namespace platform::appkit {

enum class SymbolWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

bool hasSymbol(std::string_view name);
// The symbol's image (a square of about the point size), or nullopt for a name that is not known.
std::optional<Image> symbolImage(std::string_view name, double pointSize,
                                 SymbolWeight weight = SymbolWeight::regular, double scale = 2,
                                 std::string accessibilityDescription = {});

} // namespace platform::appkit
