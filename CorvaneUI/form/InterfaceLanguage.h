#pragma once

#include "core/text/Language.h"

#include <QLocale>

namespace corvane::ui {

// Makes `language` the interface's language: its texts, and the glyph forms its text is drawn in (Japanese
// text in Japanese forms). `system` follows the system's preferred languages. Main thread only.
void adoptInterfaceLanguage(core::Language language);
// The locale of the interface language: numbers and sizes written as its texts are.
QLocale interfaceLocale();

} // namespace corvane::ui
