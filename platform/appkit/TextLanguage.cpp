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

// A font's property as text, empty where it has none.
QString fontText(FcPattern* font, const char* property) {
    FcChar8* value = nullptr;
    return FcPatternGetString(font, property, 0, &value) == FcResultMatch && value
               ? QString::fromUtf8(reinterpret_cast<const char*>(value))
               : QString();
}

bool proportional(FcPattern* font) {
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
    return spacing == FC_PROPORTIONAL;
}

// The sans-serif face the font configuration picks for text in that language. Where that is a fixed-width
// face, whose Latin letters look typed, the same maker's proportional face for the language is taken instead:
// another maker's could draw the ideographs in another language's forms.
QString preferredFace(std::string_view tag) {
    const std::string lang(tag);
    const auto* langText = reinterpret_cast<const FcChar8*>(lang.c_str());
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, langText);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    QString face;
    FcResult result = FcResultNoMatch;
    if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
        FcPattern* first = nullptr;
        for (int i = 0; i < sorted->nfont; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcLangSet* langs = nullptr;
            if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch ||
                FcLangSetHasLang(langs, langText) != FcLangEqual || fontText(font, FC_FAMILY).isEmpty()) {
                continue;
            }
            if (!first) {
                first = font;
                face = fontText(font, FC_FAMILY);
            }
            if (proportional(first)) {
                break;
            }
            if (proportional(font) && fontText(font, FC_FOUNDRY) == fontText(first, FC_FOUNDRY)) {
                face = fontText(font, FC_FAMILY);
                break;
            }
        }
        FcFontSetDestroy(sorted);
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
