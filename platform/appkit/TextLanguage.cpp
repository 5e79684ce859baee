#include "platform/appkit/TextLanguage.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <fontconfig/fontconfig.h>

#include <array>
#include <map>
#include <optional>
#include <utility>

namespace platform::appkit {

namespace {

std::string& language() {
    static std::string current;
    return current;
}

// The languages whose ideographs have forms of their own, by the font configuration's language tags.
std::optional<std::string_view> ideographTag(std::string_view language) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> tags{{
        {"ja", "ja"},
        {"ko", "ko"},
        {"zh-Hans", "zh-cn"},
        {"zh-Hant", "zh-tw"},
    }};
    for (const auto& [name, tag] : tags) {
        if (name == language) {
            return tag;
        }
    }
    return std::nullopt;
}

// The sans-serif face the font configuration picks for text in that language.
QString preferredFace(std::string_view tag) {
    QString face;
    FcPattern* pattern = FcPatternCreate();
    const std::string lang(tag);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
            face = QString::fromUtf8(reinterpret_cast<const char*>(family));
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return face;
}

} // namespace

void setTextLanguage(std::string_view next) {
    if (language() == next) {
        return;
    }
    language() = std::string(next);
    applyTextLanguage();
}

const std::string& textLanguage() {
    return language();
}

QString systemFamily() {
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}

QStringList textFamilies() {
    if (!QCoreApplication::instance()) {
        return {};
    }
    // The font configuration is asked once per language: a match costs more than a whole label.
    static std::map<std::string, QStringList> known;
    const auto found = known.find(language());
    if (found != known.end()) {
        return found->second;
    }
    QStringList families{systemFamily()};
    if (const auto tag = ideographTag(language())) {
        // The language's face first, Latin letters included, as the system's own face for such a language
        // is: a face after the first is asked only once per process for a missing character, whatever
        // language is shown later.
        const QString face = preferredFace(*tag);
        if (!face.isEmpty() && !families.contains(face)) {
            families.push_front(face);
        }
    }
    known.emplace(language(), families);
    return families;
}

void applyTextLanguage() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return;
    }
    QFont font = QApplication::font();
    font.setFamilies(textFamilies());
    QApplication::setFont(font);
}

} // namespace platform::appkit
