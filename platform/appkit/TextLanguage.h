#pragma once

#include <QStringList>

#include <string>
#include <string_view>

// The language the interface's text is written in. Han ideographs are shared by Japanese and Chinese but
// drawn in different forms: the fonts tried for them follow this language ("ja" draws Japanese forms),
// where the system's fallback would follow the process's locale. Main thread only.
namespace platform::appkit {

// A language identifier as the interface texts name it ("en", "ja", "zh-Hans", "zh-Hant", "ko"); empty for
// the system's default. Applied to the application's default font at once (and when the application is
// made later).
void setTextLanguage(std::string_view language);
const std::string& textLanguage();

// The system's own face (its family name may be an alias such as "Sans Serif", resolved), whatever the
// language: for text that is no language's words, such as key symbols.
QString systemFamily();

// The families a font of the interface is looked up in, in order: for a language with ideographs of its
// own the face the font configuration prefers for it, then the system face.
QStringList textFamilies();

// The application's default font for the text language (called when the application is made).
void applyTextLanguage();

} // namespace platform::appkit
