#include "AppkitFixture.h"

#include "platform/appkit/Drawing.h"
#include "platform/appkit/TextLanguage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>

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
