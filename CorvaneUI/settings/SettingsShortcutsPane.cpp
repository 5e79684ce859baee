// The shortcuts pane: the modifiers of the tab shortcuts, number keys, the tab finder's shortcut, the key
// grid that shows the result, and the applications that keep their own keys.
#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/settings/AppListEditor.h"
#include "CorvaneUI/settings/SettingsControls.h"
#include "CorvaneUI/settings/SettingsWindowController.h"
#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/Drawing.h"
#include "platform/dispatch/Dispatch.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace corvane::ui {

namespace appkit = platform::appkit;
namespace dispatch = platform::dispatch;

namespace {

// Spacing of the modifier grid, then of the key list, and the visible rows of the passthrough
// list.
constexpr int boxRowSpacing = 6;
constexpr int boxColumnSpacing = 16;
constexpr int keyRowSpacing = 4;
constexpr int keyColumnSpacing = 12;
constexpr int passthroughRows = 4;

// The keys read aloud: each modifier symbol becomes its name and a space ("⌃⌥→" reads "Control Option →").
std::string spokenKeys(const std::string& keys) {
    std::string spoken = keys;
    for (const auto modifier : shownModifierOrder) {
        const std::string symbol(modifierSymbol(modifier));
        const std::string name = std::string(modifierName(modifier)) + " ";
        // The search resumes after the inserted name, so a symbol is never searched for inside
        // text that has already been replaced.
        for (auto at = spoken.find(symbol); at != std::string::npos;
             at = spoken.find(symbol, at + name.size())) {
            spoken.replace(at, symbol.size(), name);
        }
    }
    return spoken;
}

} // namespace

// The box's object name holds the modifier's raw value, which hotkeyModifier parses back to know
// which modifier changed.
QCheckBox* SettingsWindowController::modifierCheckbox(core::Modifier modifier) {
    const std::string name(modifierName(modifier));
    auto* box = new QCheckBox(QString::fromStdString(std::string(modifierSymbol(modifier)) + " " + name));
    box->setFont(appkit::systemFont(systemFontSize));
    box->setChecked(store.settings().hotkeyModifiers.contains(modifier));
    box->setObjectName(QString::fromStdString(core::toString(modifier)));
    appkit::setAccessibility(
        box, appkit::AccessibilityElement{.role = "AXCheckBox", .label = name, .press = [box] {
                                              box->click();
                                              return true;
                                          }});
    QObject::connect(box, &QCheckBox::clicked, [this, box] { hotkeyModifier(box); });
    return box;
}

QWidget* SettingsWindowController::shortcutsPane() {
    dispatch::assertMain();
    const auto& settings = store.settings();

    auto* boxes = new QWidget;
    auto* grid = new QGridLayout(boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(boxRowSpacing);
    grid->setHorizontalSpacing(boxColumnSpacing);
    int place = 0;
    // Two columns filled row by row: four modifiers land at (0,0), (0,1), (1,0) and (1,1).
    for (const auto modifier : shownModifierOrder) {
        grid->addWidget(modifierCheckbox(modifier), place / 2, place % 2);
        ++place;
    }
    appkit::setAccessibility(
        boxes,
        appkit::AccessibilityElement{
            .role = "AXGroup", .label = withoutColons(localized("app.shortcuts.modifiers")).toStdString()});

    // Unlike the general pane's helper, this one builds the whole form row around the switch.
    const auto toggle = [this](const char* key, bool on,
                               void (SettingsWindowController::*action)(QAbstractButton*)) {
        return formRow(localized(key),
                       makeSwitch(core::L10n::t(key), on,
                                  [this, action](QAbstractButton* sender) { (this->*action)(sender); }));
    };
    auto* keys = formSection(
        std::nullopt,
        {formRow(trimmedLabel(localized("app.shortcuts.modifiers")), boxes),
         toggle("app.shortcuts.numbers", settings.numberKeysEnabled, &SettingsWindowController::numberKeys),
         toggle("app.shortcuts.find", settings.findShortcut, &SettingsWindowController::findShortcut)});

    // Kept in a member so refreshShortcutList can rebuild the grid when the modifiers or number
    // keys change. The call below fills it for the first time.
    shortcutList_ = new QWidget;
    auto* list = new QGridLayout(shortcutList_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setVerticalSpacing(keyRowSpacing);
    list->setHorizontalSpacing(keyColumnSpacing);
    appkit::setAccessibility(
        shortcutList_,
        appkit::AccessibilityElement{.role = "AXGroup",
                                     .label = trimmedLabel(localized("app.shortcuts.keys")).toStdString()});
    refreshShortcutList();
    auto* shown = formSection(trimmedLabel(localized("app.shortcuts.keys")),
                              {formRow(std::nullopt, shortcutList_, std::nullopt, true)});

    auto& settingsStore = store;
    auto* passthrough = new AppListEditor(
        withoutColons(localized("app.shortcuts.passthrough")).toStdString(), settings.passthroughApps,
        passthroughRows, [&settingsStore](std::set<std::string> ids) {
            settingsStore.update([&ids](core::Settings& s) { s.passthroughApps = ids; });
        });
    auto* apps = formSection(std::nullopt, {formRow(trimmedLabel(localized("app.shortcuts.passthrough")),
                                                    passthrough, std::nullopt, true)});
    return formStack({keys, shown, apps});
}

void SettingsWindowController::refreshShortcutList() {
    dispatch::assertMain();
    // Nothing to refresh before the pane has been built.
    if (!shortcutList_) {
        return;
    }
    auto* grid = static_cast<QGridLayout*>(shortcutList_->layout());
    // takeAt(0) empties the grid one item at a time. Old labels are hidden at once and deleted
    // later; deleting the layout item does not delete its widget.
    while (auto* item = grid->takeAt(0)) {
        if (auto* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const auto& settings = store.settings();
    // One modifier string prefixes every entry: if it reads "⌃⌥", the entries read "⌃⌥→", "⌃⌥←"
    // and so on.
    const std::string s = modifierSymbols(settings.hotkeyModifiers);
    std::vector<std::pair<std::string, const char*>> entries{{s + "→", "app.shortcuts.next"},
                                                             {s + "←", "app.shortcuts.previous"}};
    if (settings.numberKeysEnabled) {
        // A single range entry, "⌃⌥1 – ⌃⌥9" in the example above, shown only when number keys are
        // on.
        entries.emplace_back(s + "1 – " + s + "9", "app.shortcuts.number");
    }
    entries.emplace_back(s + "\\", "app.shortcuts.split");
    int row = 0;
    // Keys in column 0 and the description in column 1, one row per entry.
    for (const auto& [keys, description] : entries) {
        auto* keysLabel = new QLabel(QString::fromStdString(keys));
        keysLabel->setObjectName(QStringLiteral("keys"));
        keysLabel->setFont(appkit::monospacedDigitFont(systemFontSize, appkit::SymbolWeight::medium));
        keysLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        // Screen readers get the key names instead of the symbols.
        appkit::setAccessibility(
            keysLabel, appkit::AccessibilityElement{.role = "AXStaticText", .label = spokenKeys(keys)});
        auto* descriptionLabel = new QLabel(localized(description));
        descriptionLabel->setObjectName(QStringLiteral("secondary"));
        descriptionLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        grid->addWidget(keysLabel, row, 0);
        grid->addWidget(descriptionLabel, row, 1);
        ++row;
    }
    // The new descriptions take the secondary colour of the window's appearance.
    refreshAppearance();
}

void SettingsWindowController::hotkeyModifier(QCheckBox* sender) {
    dispatch::assertMain();
    // An object name that does not parse is ignored.
    const auto modifier = core::modifierFromString(sender->objectName().toStdString());
    if (!modifier) {
        return;
    }
    // The change is tried on a copy, so a refused change leaves the store untouched.
    auto modifiers = store.settings().hotkeyModifiers;
    if (sender->isChecked()) {
        modifiers.insert(*modifier);
    } else {
        modifiers.erase(*modifier);
    }
    // With only Control checked, unchecking it would leave an empty set, so the box is checked
    // again and the system beeps.
    if (modifiers.empty()) {
        // A shortcut needs at least one modifier.
        sender->setChecked(true);
        appkit::beep();
        return;
    }
    store.update([&modifiers](core::Settings& s) { s.hotkeyModifiers = modifiers; });
    // The grid's key text has to follow the new modifiers.
    refreshShortcutList();
}

void SettingsWindowController::numberKeys(QAbstractButton* sender) {
    const bool on = sender->isChecked();
    store.update([on](core::Settings& s) { s.numberKeysEnabled = on; });
    // Number keys add or remove the range entry in the grid.
    refreshShortcutList();
}

void SettingsWindowController::findShortcut(QAbstractButton* sender) {
    const bool on = sender->isChecked();
    // The finder's shortcut has no entry in the grid, so it needs no refresh.
    store.update([on](core::Settings& s) { s.findShortcut = on; });
}

} // namespace corvane::ui
