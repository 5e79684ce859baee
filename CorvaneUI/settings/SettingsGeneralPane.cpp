// The general pane: start-up, the look of the tab strips, language, updates and the settings file.
#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/form/InterfaceLanguage.h"
#include "CorvaneUI/form/Switch.h"
#include "CorvaneUI/settings/SettingsControls.h"
#include "CorvaneUI/settings/SettingsWindowController.h"
#include "core/text/L10n.h"
#include "platform/appkit/Window.h"
#include "platform/dispatch/Dispatch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace corvane::ui {

namespace dispatch = platform::dispatch;

namespace {

constexpr double privacyWidth = 480;
constexpr int fileButtonSpacing = 8;

} // namespace

QWidget* SettingsWindowController::generalPane() {
    dispatch::assertMain();
    const auto& settings = store.settings();
    // Titles passed through trimmedLabel when `trimmed` is set; the row helper only builds the
    // label side and places the control.
    const auto row = [](const char* key, QWidget* control, bool trimmed) {
        const QString title = localized(key);
        return formRow(trimmed ? trimmedLabel(title) : title, control);
    };
    // Binds one of the controller's member handlers, so each switch below needs only a key, its
    // stored state and the handler. The switch's accessibility label comes from L10n::t and the
    // row title from localized.
    const auto toggle = [this](const char* key, bool on,
                               void (SettingsWindowController::*action)(QAbstractButton*)) {
        return makeSwitch(core::L10n::t(key), on,
                          [this, action](QAbstractButton* sender) { (this->*action)(sender); });
    };

    auto* startup = formSection(trimmedLabel(localized("app.general.startup")),
                                {row("app.general.launchAtLogin",
                                     toggle("app.general.launchAtLogin", settings.launchAtLogin,
                                            &SettingsWindowController::launchAtLogin),
                                     false),
                                 row("app.general.restore",
                                     toggle("app.general.restore", settings.restoreOnLaunch,
                                            &SettingsWindowController::restoreOnLaunch),
                                     false)});

    // The raw values have to match core::toString's spellings, because barAppearance and
    // closeButton parse them back and ignore anything that does not parse.
    auto* appearance = choicePopUp(
        {{"app.general.auto", "system"}, {"app.general.light", "light"}, {"app.general.dark", "dark"}},
        core::toString(settings.tabBarAppearance), [this](QComboBox* sender) { barAppearance(sender); });
    auto* close = choicePopUp(
        {{"app.general.closeWindow", "closeWindow"}, {"tabBar.removeFromGroup", "removeFromGroup"}},
        core::toString(settings.closeButton), [this](QComboBox* sender) { closeButton(sender); });
    auto* tabBar = formSection(
        trimmedLabel(localized("app.general.tabBar")),
        {row("app.general.appearance", appearance, false), row("app.general.closeButton", close, true),
         row("app.general.perTabSize",
             toggle("app.general.perTabSize", settings.perTabSize, &SettingsWindowController::perTabSize),
             false)});

    auto* languages = new QComboBox;
    // Each item carries the language's name as its title and its toString value as data, for
    // language() to parse.
    for (const auto candidate : core::allLanguages) {
        languages->addItem(QString::fromStdString(core::name(candidate)),
                           QString::fromStdString(core::toString(candidate)));
        // When the system entry has been added, a separator goes in at position 1, just after the
        // first item.
        if (candidate == core::Language::system) {
            languages->insertSeparator(1);
        }
    }
    // A stored language that is not listed gives -1, which leaves no item chosen. chosenValue then
    // returns empty.
    languages->setCurrentIndex(
        languages->findData(QString::fromStdString(core::toString(settings.language))));
    declarePopUp(languages);
    QObject::connect(languages, &QComboBox::activated, [this, languages] { language(languages); });

    auto* files = new QWidget;
    auto* filesLayout = new QHBoxLayout(files);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    filesLayout->setSpacing(fileButtonSpacing);
    // Export and import each open a file sheet on the window; see the transfer actions.
    filesLayout->addWidget(makeButton(localized("app.general.export"), [this] { exportSettings(); }));
    filesLayout->addWidget(makeButton(localized("app.general.import"), [this] { importSettings(); }));

    auto* other = formSection(std::nullopt, {row("app.general.language", languages, true),
                                             row("app.general.autoUpdate",
                                                 toggle("app.general.autoUpdate", settings.checkForUpdates,
                                                        &SettingsWindowController::checkForUpdates),
                                                 false),
                                             row("app.general.settingsFile", files, true)});

    // Small wrapped text at privacyWidth, shown below the three sections.
    auto* privacy = wrappingLabel(localized("app.general.privacy"), smallSystemFontSize, privacyWidth, true);
    return formStack({startup, tabBar, other}, privacy);
}

void SettingsWindowController::launchAtLogin(QAbstractButton* sender) {
    dispatch::assertMain();
    const bool on = sender->isChecked();
    // The callback is optional. When it is set and refuses, the switch is turned back and nothing
    // is stored. When it is unset, the store is updated without asking the system.
    if (onLaunchAtLoginChange && !onLaunchAtLoginChange(on)) {
        // The system did not take it: the switch shows what holds.
        sender->setChecked(!on);
        return;
    }
    store.update([on](core::Settings& s) { s.launchAtLogin = on; });
}

void SettingsWindowController::restoreOnLaunch(QAbstractButton* sender) {
    const bool on = sender->isChecked();
    store.update([on](core::Settings& s) { s.restoreOnLaunch = on; });
}

void SettingsWindowController::checkForUpdates(QAbstractButton* sender) {
    const bool on = sender->isChecked();
    store.update([on](core::Settings& s) { s.checkForUpdates = on; });
}

void SettingsWindowController::perTabSize(QAbstractButton* sender) {
    const bool on = sender->isChecked();
    store.update([on](core::Settings& s) { s.perTabSize = on; });
}

void SettingsWindowController::barAppearance(QComboBox* sender) {
    // A value that does not parse leaves the setting as it was.
    if (const auto value = core::barAppearanceFromString(chosenValue(sender))) {
        store.update([value](core::Settings& s) { s.tabBarAppearance = *value; });
    }
}

void SettingsWindowController::closeButton(QComboBox* sender) {
    if (const auto value = core::closeButtonActionFromString(chosenValue(sender))) {
        store.update([value](core::Settings& s) { s.closeButton = *value; });
    }
}

void SettingsWindowController::language(QComboBox* sender) {
    dispatch::assertMain();
    const auto value = core::languageFromString(chosenValue(sender));
    if (!value) {
        return;
    }
    store.update([value](core::Settings& s) { s.language = *value; });
    // The store gets the language before the interface adopts it. The pane is then reselected, and
    // the first pop-up that findChild finds under paneView_ gets the keyboard focus.
    adoptLanguage(*value);
    if (auto* first = paneView_ ? paneView_->findChild<QComboBox*>() : nullptr) {
        window_->makeFirstResponder(first);
    }
}

// The interface language is switched first, so the sidebar reload and the pane shown by
// select(pane) take their text in the new language.
void SettingsWindowController::adoptLanguage(core::Language next) {
    adoptInterfaceLanguage(next);
    reloadSidebar();
    select(pane);
}

} // namespace corvane::ui
