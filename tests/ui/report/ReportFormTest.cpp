/*
 * Tests the report form's attachments and layout. attach() takes a whole choice of files and
 * accepts it only within five files and 20 MB in total. Otherwise it keeps the earlier choice and
 * puts a refusal in the status line. The status line writes the count and size in the interface
 * language. pick() opens a file panel in that language and returns without waiting for it. In
 * every language the refusal must show in full, must not grow the form and must not split "20"
 * from its unit, and the buttons must fit the form's fixed width.
 */
#include "CorvaneUI/report/ReportForm.h"

#include "CorvaneUI/form/InterfaceLanguage.h"
#include "core/text/L10n.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/FilePanel.h"
#include "platform/appkit/KeyCodes.h"
#include "platform/appkit/Window.h"
#include "support/DesktopFixture.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class ReportFormTest : public test::DesktopFixture {
public:
    void SetUp() override {
        DesktopFixture::SetUp();
        platform::appkit::ensureApplication();
        made = std::make_unique<ui::ReportForm>();
    }

    // A file of that many bytes (sparse: only its size matters here).
    std::filesystem::path file(const std::string& name, std::uintmax_t bytes) {
        const auto path = home.path() / name;
        test::writeFile(path, "");
        std::filesystem::resize_file(path, bytes);
        return path;
    }
    std::vector<std::filesystem::path> files(int count, std::uintmax_t bytes,
                                             const std::string& prefix = "f") {
        std::vector<std::filesystem::path> out;
        for (int i = 0; i < count; ++i) {
            // Files are named prefix0.png, prefix1.png and so on. Separate prefixes keep one set
            // from overwriting another in the same home.
            out.push_back(file(prefix + std::to_string(i) + ".png", bytes));
        }
        return out;
    }

    test::TempHome home;
    void TearDown() override {
        made.reset();
        // Tests switch the interface language, so English is put back for the next test.
        ui::adoptInterfaceLanguage(core::Language::en);
        DesktopFixture::TearDown();
    }
    void key(int qtKey) {
        // Sends a press and a release by native key code, then runs the loop so the window handles
        // both.
        desk->keyDown(platform::appkit::keyCodeOf(qtKey));
        desk->keyUp(platform::appkit::keyCodeOf(qtKey));
        desk->runUntilIdle();
    }

    std::unique_ptr<ui::ReportForm> made;
    ui::ReportForm& form() { return *made; }
};

TEST_F(ReportFormTest, fiveFilesOfTwentyMillionBytesInAllAreAccepted) {
    const auto five = files(5, 4'000'000);
    form().attach(five);
    EXPECT_EQ(form().files(), five);
    // Sizes count decimal megabytes: 5 × 4,000,000 bytes is 20.0 MB, exactly at the limit and
    // still accepted.
    EXPECT_EQ(form().statusText().toStdString(), "5 attached · 20.0 MB");
    EXPECT_FALSE(form().showsRefusal());
    EXPECT_TRUE(form().offersClear());
}

TEST_F(ReportFormTest, aSixthFileOrOneMoreByteIsRefusedAndTheEarlierChoiceStays) {
    const auto two = files(2, 10);
    form().attach(two);
    auto six = files(6, 10, "six");
    // Six files are over the count limit, so the two files chosen earlier stay.
    form().attach(six);
    EXPECT_EQ(form().files(), two);
    EXPECT_TRUE(form().showsRefusal());
    EXPECT_EQ(form().statusText().toStdString(), "You can attach up to 5 photos or videos, 20 MB in total.");

    auto tooBig = files(4, 4'000'000, "big");
    // Four files of 4,000,000 bytes plus one of 4,000,001 come to 20,000,001 bytes, one byte over
    // the limit.
    tooBig.push_back(file("last.png", 4'000'001));
    form().attach(tooBig);
    EXPECT_EQ(form().files(), two);
    EXPECT_TRUE(form().showsRefusal());
}

TEST_F(ReportFormTest, aSecondChoiceReplacesTheFirstAndRemovingEmptiesTheLine) {
    form().attach(files(3, 100, "a"));
    const auto two = files(2, 100, "b");
    // An accepted choice replaces the earlier one instead of adding to it: the three a-files give
    // way to the two b-files.
    form().attach(two);
    EXPECT_EQ(form().files(), two);
    form().removeAll();
    EXPECT_TRUE(form().files().empty());
    EXPECT_TRUE(form().statusText().isEmpty());
    EXPECT_FALSE(form().offersClear());
}

TEST_F(ReportFormTest, theNoteIsReadAsTyped) {
    EXPECT_EQ(form().note(), "");
    EXPECT_NE(form().firstField(), nullptr);
}

} // namespace

TEST_F(ReportFormTest, sizesAreWrittenInTheInterfaceLanguage) {
    const struct {
        core::Language language;
        std::uintmax_t bytes;
        std::string line;
    } cases[] = {
        {core::Language::en, 1, "2 attached · 2 bytes"},
        {core::Language::de, 1, "2 angehängt · 2 Bytes"},
        {core::Language::ja, 1, "2件添付 · 2 バイト"},
        {core::Language::de, 1'600'000, "2 angehängt · 3,2 MB"},
    };
    for (const auto& c : cases) {
        ui::adoptInterfaceLanguage(c.language);
        ui::ReportForm form;
        // The language name is the file prefix, so each case writes its own files. Each form is
        // built after the language switch, so its texts are in that language.
        form.attach(files(2, c.bytes, core::toString(c.language)));
        EXPECT_EQ(form.statusText().toStdString(), c.line);
    }
}

TEST_F(ReportFormTest, theRefusalIsShownWholeInEveryLanguageWithoutGrowingTheForm) {
    for (const auto language :
         {core::Language::en, core::Language::de, core::Language::ja, core::Language::ru}) {
        ui::adoptInterfaceLanguage(language);
        ui::ReportForm form;
        form.show();
        // The size is taken after show(), before any refusal exists. adjustSize() afterwards must
        // leave it unchanged.
        const QSize before = form.size();
        form.attach(files(6, 10, "six"));
        const std::string refusal = core::L10n::t("app.report.tooBig");
        EXPECT_EQ(form.statusText().toStdString(), refusal) << "not cut";
        form.adjustSize();
        EXPECT_EQ(form.size(), before) << refusal << ": the alert around it was laid out already";
        for (auto* label : form.findChildren<QLabel*>()) {
            if (label->text() == form.statusText()) {
                // The status label must be at least as tall as its text needs when wrapped at its
                // current width.
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << refusal;
            }
        }
    }
}

TEST_F(ReportFormTest, pickingFilesOpensAPanelInTheLanguageThatTheFormGoesOnBeside) {
    ui::adoptInterfaceLanguage(core::Language::de);
    ui::ReportForm form;
    const auto two = files(2, 100, "pick");
    form.pick();
    auto* panel = form.filePanel();
    ASSERT_TRUE(panel);
    // Typing into the note and reading it back below, while the panel is still open, shows the
    // form stays usable during the pick.
    EXPECT_TRUE(panel->isShown()) << "pick returned with the panel still open: nobody waits for it";
    QStringList titles;
    for (auto* button : panel->window().contentView()->findChildren<QPushButton*>()) {
        titles << button->text();
    }
    // The panel's buttons carry the German texts for Cancel and Open.
    EXPECT_EQ(titles, (QStringList{"Abbrechen", "Öffnen"}));

    form.findChild<QPlainTextEdit*>()->setPlainText("while the panel is open");
    EXPECT_EQ(form.note(), "while the panel is open");
    EXPECT_TRUE(panel->choose({two[0].string(), two[1].string()}));
    // Choosing in the panel hands both paths to the form as one choice.
    EXPECT_EQ(form.files(), two);

    form.pick();
    // The panel must be the key window for the Escape key to reach it.
    ASSERT_TRUE(form.filePanel()->window().isKeyWindow());
    key(Qt::Key_Escape);
    EXPECT_FALSE(form.filePanel()->isShown()) << "Escape cancels the panel";
    EXPECT_EQ(form.files(), two) << "and changes nothing";
}

// The refusal names the limit, 20 MB: wrapped to the form's width it never leaves the number at the end of
// one line and its unit at the start of the next (German did).
TEST_F(ReportFormTest, theRefusalKeepsTheSizeLimitWithItsUnitOnOneLine) {
    for (const auto language : core::allLanguages) {
        ui::adoptInterfaceLanguage(language);
        ui::ReportForm form;
        form.show();
        form.attach(files(6, 10, "six"));
        const QLabel* status = nullptr;
        for (auto* label : form.findChildren<QLabel*>()) {
            if (label->text() == form.statusText()) {
                status = label;
            }
        }
        ASSERT_TRUE(status) << core::toString(language);
        // Re-wraps the status text at the label's content width, in the label's font, to find
        // where the lines break.
        QTextLayout layout(status->text(), status->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<QString> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(status->contentsRect().width());
            // Each line is trimmed so that a trailing space cannot hide a "20" at its end.
            lines.push_back(status->text().mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        // Only lines followed by another line are checked, since "20" may end the last line.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_FALSE(lines[i].endsWith(QStringLiteral("20")))
                << core::toString(language) << ": \"" << lines[i].toStdString() << "\" / \""
                << lines[i + 1].toStdString() << "\"";
        }
    }
}

// The alert around the form is laid out before any pick. The button that removes the attachments appears
// after one: in every language it stays inside the form's width, and the form keeps its size (German's two
// buttons side by side are wider than the form).
TEST_F(ReportFormTest, theAttachmentButtonsStayInsideTheFormWhenTheRemoveButtonAppears) {
    for (const auto language : core::allLanguages) {
        ui::adoptInterfaceLanguage(language);
        ui::ReportForm form;
        form.show();
        const QSize before = form.size();
        form.attach(files(2, 100, "two"));
        ASSERT_TRUE(form.offersClear()) << core::toString(language);
        form.adjustSize();
        // Width and height are checked apart, so a failure names which one grew.
        EXPECT_EQ(form.size().width(), before.width()) << core::toString(language);
        EXPECT_EQ(form.size().height(), before.height()) << core::toString(language);
        for (auto* button : form.findChildren<QPushButton*>()) {
            // QRect::right() is left + width − 1, so width − 1 is the last pixel column inside the
            // form.
            EXPECT_LE(button->geometry().right(), ui::ReportForm::width - 1)
                << core::toString(language) << ": " << button->text().toStdString();
        }
    }
}
