#include "AppkitFixture.h"

#include "platform/appkit/Drawing.h"
#include "platform/appkit/TextLanguage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class TextLanguageTest : public AppkitFixture {
protected:
    void TearDown() override {
        appkit::setTextLanguage("");
        AppkitFixture::TearDown();
    }

    // Ideographs whose Japanese and Chinese forms differ, drawn as a label of the interface draws them.
    static QImage drawn(const std::string& language) {
        appkit::setTextLanguage(language);
        QLabel label(QString::fromUtf8("直骨写"));
        label.setFont(appkit::systemFont(24));
        label.adjustSize();
        return label.grab().toImage();
    }
};

} // namespace

TEST_F(TextLanguageTest, JapaneseIdeographsAreDrawnFromAJapaneseFace) {
    appkit::setTextLanguage("ja");
    const QStringList families = appkit::textFamilies();
    ASSERT_EQ(families.size(), 2) << "a face for the language, then the system face";
    EXPECT_TRUE(QFontDatabase::writingSystems(families[0]).contains(QFontDatabase::Japanese))
        << families[0].toStdString();
    EXPECT_EQ(QApplication::font().families(), families) << "plain controls use it too";

    EXPECT_NE(drawn("ja"), drawn("zh-Hans")) << "the same characters in the forms of each language";
    appkit::setTextLanguage("en");
    EXPECT_EQ(appkit::textFamilies().size(), 1);
}

// Latin words in a Japanese window (application names, "Safari", "OK") read as in any other window: the
// language's face is a proportional one where the system has one.
TEST_F(TextLanguageTest, LatinLettersInJapaneseTextAreProportional) {
    appkit::setTextLanguage("ja");
    const QFontMetricsF metrics(appkit::systemFont(13));
    EXPECT_LT(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("MMMM") * 0.6)
        << appkit::textFamilies().front().toStdString();
}

namespace {

// The dark pixels of a text drawn black on white in the font.
int ink(const QString& text, const QFont& font) {
    QImage image(600, 80, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// Headings (section captions, the onboarding titles, menu section headers) are semibold: heavier than the
// text under them in every language, also where the language's face has a single weight (Japanese), which
// the font system makes heavier only when bold is asked for.
TEST_F(TextLanguageTest, ASemiboldHeadingIsHeavierThanRegularTextInEveryLanguage) {
    const struct {
        const char* language;
        const char* heading;
    } cases[] = {{"en", "Welcome to Corvane"}, {"de", "Willkommen bei Corvane"}, {"ja", "Corvaneへようこそ"}};
    for (const auto& c : cases) {
        appkit::setTextLanguage(c.language);
        const QString heading = QString::fromUtf8(c.heading);
        // A section's caption and an onboarding title.
        for (const double size : {11.0, 22.0}) {
            const int regular = ink(heading, appkit::systemFont(size));
            const int semibold = ink(heading, appkit::systemFont(size, appkit::SymbolWeight::semibold));
            EXPECT_GT(semibold, regular * 11 / 10)
                << c.language << " at " << size << ": " << semibold << " against " << regular;
        }
    }
}
