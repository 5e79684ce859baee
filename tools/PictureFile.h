#pragma once

#include "core/text/Language.h"
#include "platform/appkit/Appearance.h"

#include <QDir>
#include <QImage>

#include <string>
#include <vector>

namespace platform::appkit {
class Window;
}

// Writes the picture as "<name>.png" in the folder and prints its path; false, with the reason on standard
// error, when it cannot be written.
bool savePicture(const QImage& image, const QDir& folder, const std::string& name);

// The windows' last images as they lie on the desktop (menus beside their submenus), on a plain desktop
// colour of the appearance, with a margin around them.
QImage composite(const std::vector<const platform::appkit::Window*>& windows,
                 platform::appkit::Appearance appearance);

// "<base>-<language>" and "-dark" for the dark appearance: every picture of a window is named so.
std::string pictureName(const std::string& base, corvane::core::Language language,
                        platform::appkit::Appearance appearance);

// The languages every window is drawn in: a short-worded, a long-worded and a CJK one.
inline constexpr corvane::core::Language pictureLanguages[] = {
    corvane::core::Language::en, corvane::core::Language::de, corvane::core::Language::ja};
inline constexpr platform::appkit::Appearance pictureAppearances[] = {platform::appkit::Appearance::aqua,
                                                                      platform::appkit::Appearance::darkAqua};
