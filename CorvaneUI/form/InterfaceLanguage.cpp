/*
 * Stores the interface language and derives its glyph forms and locale from that choice resolved
 * against the system's preferred languages.
 */
#include "CorvaneUI/form/InterfaceLanguage.h"

#include "core/text/L10n.h"
#include "platform/appkit/TextLanguage.h"
#include "platform/workspace/Preferences.h"

namespace corvane::ui {

namespace {
core::Language resolvedLanguage(core::Language language) {
    return core::L10n::resolved(language, platform::workspace::preferredLanguages());
}
} // namespace

void adoptInterfaceLanguage(core::Language language) {
    core::L10n::setLanguage(language);
    // The resolved language names the text language, so a `system` choice still yields a concrete
    // one.
    platform::appkit::setTextLanguage(core::toString(resolvedLanguage(language)));
}

QLocale interfaceLocale() {
    return QLocale(QString::fromStdString(core::toString(resolvedLanguage(core::L10n::language()))));
}

} // namespace corvane::ui
