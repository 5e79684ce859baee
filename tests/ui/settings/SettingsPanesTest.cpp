/*
 * Tests for the grouping and shortcuts panes of the settings window, built on SettingsFixture's
 * controller, store, change count and preset/open/control helpers. Each test seeds settings, opens
 * a pane and finds widgets by label, accessibility label or type. It then drives them as a user
 * would and checks three things: the stored settings, the settings file's JSON and the pane's own
 * text. The fixture's helpers let a test read the shortcut key grid row by row and find an app
 * list by its accessibility label. Tests that loop over languages reset the controller after each
 * pass and return to the system language at the end.
 */
#include "SettingsFixture.h"

#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/form/InterfaceLanguage.h"
#include "CorvaneUI/settings/AppListEditor.h"
#include "CorvaneUI/settings/RuleListEditor.h"
#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Drawing.h"
#include "platform/appkit/Menu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>

#include "support/WidgetSearch.h"

#include <gtest/gtest.h>

using namespace corvane;
using core::Modifier;
using Pane = ui::SettingsPane;

namespace {

class SettingsPanesTest : public test::SettingsFixture {
protected:
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to reach the pane's handler the same way a click would.
    void choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // The key grid's rows: keys and description.
    std::vector<std::pair<std::string, std::string>> keyRows() const {
        // The grid holds its labels in pairs, keys then description, so item i and i + 1 make one
        // row; the i + 1 < count bound drops an unpaired trailing item. Every item is taken to be
        // a QLabel.
        auto* grid = static_cast<QGridLayout*>(controller->shortcutList()->layout());
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 0; i + 1 < grid->count(); i += 2) {
            rows.emplace_back(static_cast<QLabel*>(grid->itemAt(i)->widget())->text().toStdString(),
                              static_cast<QLabel*>(grid->itemAt(i + 1)->widget())->text().toStdString());
        }
        return rows;
    }
    // Finds an app list by its table's accessibility label, not by its position; returns nullptr
    // when no editor carries that label.
    ui::AppListEditor* appList(const std::string& label) const {
        for (auto* editor : test::descendants<ui::AppListEditor>(controller->paneView())) {
            if (platform::appkit::accessibility(&editor->table())->label == label) {
                return editor;
            }
        }
        return nullptr;
    }
};

// Index 0 is the "none" entry and index 3 is Command, so two choices give two stored changes:
// command, then an empty modifier.
TEST_F(SettingsPanesTest, TheDragModifierPopUpShowsAndStoresShiftCommandOrNone) {
    preset([](core::Settings& s) { s.dragModifier = Modifier::shift; });
    open(Pane::grouping);
    auto* box = control<QComboBox>("Hold while dragging");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "⇧ Shift");
    ASSERT_EQ(box->count(), 4);
    EXPECT_EQ(box->itemText(3), "⌘ Command");
    choose(box, 3);
    EXPECT_EQ(store->settings().dragModifier, Modifier::command);
    choose(box, 0);
    EXPECT_EQ(store->settings().dragModifier.value(), std::nullopt);
    EXPECT_EQ(changes, 2);
}

// The slider counts tenths of a second, from 2 to 15 (0.2 s to 1.5 s), starting at 4 (0.4 s).
// Setting 7 stores 0.7. Setting 99 is clamped by QSlider to its maximum 15, which stores 1.5 and
// writes it to the file.
TEST_F(SettingsPanesTest, TheHoldSliderMovesInTenthsAndLabelsTheValue) {
    open(Pane::grouping);
    auto* slider = control<QSlider>(ui::trimmedLabel(ui::localized("app.grouping.delay")).toStdString());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 4);
    EXPECT_EQ(slider->minimum(), 2);
    EXPECT_EQ(slider->maximum(), 15);
    EXPECT_EQ(slider->width(), 200);
    slider->setValue(7);
    EXPECT_EQ(store->settings().dragHoldSeconds, 0.7);
    // The value label beside the slider and the slider's accessibility value both read the same
    // localized seconds text.
    const std::string shown = core::L10n::t("app.grouping.seconds", 0.7);
    EXPECT_EQ(slider->parentWidget()->findChild<QLabel*>(QStringLiteral("holdValue"))->text().toStdString(),
              shown);
    EXPECT_EQ(platform::appkit::accessibility(slider)->value.asString(), shown);
    slider->setValue(99);
    EXPECT_EQ(store->settings().dragHoldSeconds, 1.5);
    const auto json = nlohmann::json::parse(settingsFile().value());
    EXPECT_EQ(json.at("dragHoldSeconds").get<double>(), 1.5);
}

TEST_F(SettingsPanesTest, TheListsShowTheStoredAppsAndStoreEveryChange) {
    preset([](core::Settings& s) {
        s.autoGroupApps = {"com.example.notes"};
        s.excludedApps = {};
        s.rules = {{"com.example.mail", "Inbox", "Mail"}};
    });
    open(Pane::grouping);
    auto* autoApps = appList(ui::withoutColons(ui::localized("app.grouping.auto")).toStdString());
    auto* excluded = appList(ui::withoutColons(ui::localized("app.grouping.excluded")).toStdString());
    ASSERT_TRUE(autoApps && excluded);
    EXPECT_EQ(autoApps->ids(), (std::vector<std::string>{"com.example.notes"}));
    EXPECT_TRUE(excluded->ids().empty());
    auto* rules = test::descendant<ui::RuleListEditor>(controller->paneView());
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->rules(), store->settings().rules);

    // Adding to the empty excluded list and removing the only auto-group app make exactly two
    // changes, and the file holds the new excluded set.
    excluded->add({"com.example.mail"});
    EXPECT_EQ(store->settings().excludedApps, (std::set<std::string>{"com.example.mail"}));
    autoApps->table().selectRow(0);
    autoApps->removeSelected();
    EXPECT_TRUE(store->settings().autoGroupApps.empty());
    const auto json = nlohmann::json::parse(settingsFile().value());
    EXPECT_EQ(json.at("excludedApps"), nlohmann::json::array({"com.example.mail"}));
    EXPECT_EQ(changes, 2);
}

TEST_F(SettingsPanesTest, TheKeyGridFollowsTheShortcutSettings) {
    open(Pane::shortcuts);
    using Rows = std::vector<std::pair<std::string, std::string>>;
    const auto text = [](const char* key) { return core::L10n::t(key); };
    // With default settings the grid shows four rows under Option alone: next, previous, the 1–9
    // range and split.
    EXPECT_EQ(keyRows(), (Rows{{"⌥→", text("app.shortcuts.next")},
                               {"⌥←", text("app.shortcuts.previous")},
                               {"⌥1 – ⌥9", text("app.shortcuts.number")},
                               {"⌥\\", text("app.shortcuts.split")}}));

    controller->modifierCheckbox(Modifier::command); // a box made on its own changes nothing
    auto* command = control<QCheckBox>("Command");
    // The local is named control and hides the fixture's control helper, so this-> is needed to
    // reach the helper from here on.
    auto* control = this->control<QCheckBox>("Control");
    ASSERT_TRUE(command && control);
    command->click();
    control->click();
    // Command and Control join the default Option, and the key text orders them as ⌃⌥⌘ whatever
    // order they were ticked in.
    EXPECT_EQ(store->settings().hotkeyModifiers,
              (core::ModifierSet{Modifier::control, Modifier::option, Modifier::command}));
    EXPECT_EQ(keyRows()[0].first, "⌃⌥⌘→");

    // Turning the number keys off drops the 1–9 row, so the grid has three rows and the split row
    // moves to index 2.
    this->control<QAbstractButton>(text("app.shortcuts.numbers"))->click();
    EXPECT_FALSE(store->settings().numberKeysEnabled);
    EXPECT_EQ(keyRows().size(), 3u);
    EXPECT_EQ(keyRows()[2].first, "⌃⌥⌘\\");
    const auto* spoken = platform::appkit::accessibility(
        static_cast<QGridLayout*>(controller->shortcutList()->layout())->itemAt(0)->widget());
    // The first keys label is read aloud with the modifier names spelled out, not as the symbols
    // it shows.
    EXPECT_EQ(spoken->label, "Control Option Command →");
}

namespace {

// Whether the font draws the backslash as a backslash: a slanted stroke, whose dark run along any row is
// short beside its height; the yen sign a Japanese face draws instead crosses its middle with two bars.
bool drawsBackslash(const QFont& font) {
    // A 64 by 64 white image with the glyph drawn centred in black.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that painting has ended before the pixels are
        // read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("\\"));
    }
    int top = image.height();
    int bottom = -1;
    int longestRun = 0;
    // Each row is scanned for pixels darker than mid-grey. The scan records the top and bottom
    // dark rows and the longest unbroken dark run along any row.
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                longestRun = std::max(longestRun, ++run);
            } else {
                run = 0;
            }
        }
    }
    // A glyph 30 rows tall whose longest run is 4 pixels passes (12 < 30); a bar 15 pixels wide
    // fails (45 >= 30). An image with no dark pixel leaves bottom at -1 and returns false.
    return bottom >= top && longestRun * 3 < bottom - top + 1;
}

} // namespace

// The split view's key is the backslash in every language: Japanese faces draw that character as a yen
// sign, so the keys are drawn from the system's face, as key symbols are.
TEST_F(SettingsPanesTest, TheSplitViewKeyReadsAsABackslashInEveryLanguage) {
    // Each language opens a fresh pane, because the controller is reset at the end of the pass,
    // and the key labels are built in that language.
    for (const auto language : {core::Language::en, core::Language::de, core::Language::ja}) {
        ui::adoptInterfaceLanguage(language);
        open(Pane::shortcuts);
        QLabel* split = nullptr;
        for (auto* label : controller->shortcutList()->findChildren<QLabel*>(QStringLiteral("keys"))) {
            // Only key labels visible within the list count, and the last one ending in a
            // backslash is taken as the split row.
            if (label->isVisibleTo(controller->shortcutList()) && label->text().endsWith(u'\\')) {
                split = label;
            }
        }
        ASSERT_NE(split, nullptr) << core::toString(language);
        EXPECT_TRUE(drawsBackslash(split->font()))
            << core::toString(language) << ": the backslash is drawn as ¥";
        controller.reset();
    }
    ui::adoptInterfaceLanguage(core::Language::system);
}

// Option is the only modifier ticked by default, so unticking it must be undone: the box stays
// checked, one beep sounds and nothing is stored.
TEST_F(SettingsPanesTest, UntickingTheOnlyModifierTicksItAgainWithABeep) {
    open(Pane::shortcuts);
    auto* option = control<QCheckBox>("Option");
    ASSERT_NE(option, nullptr);
    const int beeps = desk->beeps();
    option->click();
    EXPECT_TRUE(option->isChecked());
    EXPECT_EQ(desk->beeps(), beeps + 1);
    EXPECT_EQ(changes, 0);
}

// A rule without a title reads "any window" in its title cell, drawn and in the field of a new rule being
// typed; the column's title reads whole above it. Japanese words are wider than the column's usual width.
TEST_F(SettingsPanesTest, TheRuleTitleColumnShowsItsTitleAndHintWholeInEveryLanguage) {
    for (const auto language : {core::Language::en, core::Language::de, core::Language::ja}) {
        ui::adoptInterfaceLanguage(language);
        // The rule's title is empty, so its cell shows the "any window" hint instead of a title.
        preset([](core::Settings& s) { s.rules = {{"com.example.mail", "", "Mail"}}; });
        open(Pane::grouping);
        auto* rules = test::descendant<ui::RuleListEditor>(controller->paneView());
        ASSERT_NE(rules, nullptr);
        auto& table = rules->table();
        const int column = ui::RuleListEditor::titleColumn;
        const QString hint = ui::localized("app.rules.anyTitle");
        // The hint must fit the column's current width, whatever the language, with no tail
        // truncation.
        const int width = table.columnWidth(column);
        // As the cell draws it: 4 points inside either edge.
        EXPECT_EQ(
            platform::appkit::truncated(hint, table.font(), width - 8, platform::appkit::Truncation::tail)
                .toStdString(),
            hint.toStdString())
            << core::toString(language) << ": a column " << width << " wide";
        // The header section must be at least as wide as its own size hint, so the column title is
        // not cut.
        EXPECT_GE(table.horizontalHeader()->sectionSize(column),
                  table.horizontalHeader()->sectionSizeHint(column))
            << core::toString(language) << ": the column's title is cut";

        // Adding a rule opens an editor field for its title in the table's viewport once pending
        // work has run.
        rules->add("com.example.notes");
        desk->runUntilIdle();
        auto* field = table.viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(field && field->isVisible()) << core::toString(language);
        ASSERT_EQ(field->placeholderText(), hint);
        // The field keeps 2 points between its edges and its text.
        EXPECT_EQ(field->fontMetrics().elidedText(hint, Qt::ElideRight, field->width() - 4).toStdString(),
                  hint.toStdString())
            << core::toString(language) << ": a field " << field->width() << " wide";
        controller.reset();
    }
    ui::adoptInterfaceLanguage(core::Language::system);
}

// The find switch starts on from the preset and a click stores it off. The passthrough list adds
// to, rather than replaces, its stored set.
TEST_F(SettingsPanesTest, TheShortcutsPaneShowsAndStoresItsSwitchesAndList) {
    preset([](core::Settings& s) {
        s.findShortcut = true;
        s.passthroughApps = {"com.example.mail"};
    });
    open(Pane::shortcuts);
    auto* find = control<QAbstractButton>(core::L10n::t("app.shortcuts.find"));
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isChecked());
    find->click();
    EXPECT_FALSE(store->settings().findShortcut);
    auto* passthrough = appList(ui::withoutColons(ui::localized("app.shortcuts.passthrough")).toStdString());
    ASSERT_NE(passthrough, nullptr);
    // The passthrough table is a fixed 98 high (4 * 24 + 2).
    EXPECT_EQ(passthrough->table().height(), 4 * 24 + 2);
    passthrough->add({"com.example.notes"});
    EXPECT_EQ(store->settings().passthroughApps,
              (std::set<std::string>{"com.example.mail", "com.example.notes"}));
}

} // namespace
