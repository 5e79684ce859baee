/*
 * Sets up the settings tests: a temporary home, English text, Notes and Mail installed and
 * running, and a store at the default URL whose onChange counts updates in `changes`. TearDown
 * releases in the reverse order, the controller before the store it was made over, then the
 * language back to the system's, then the home.
 */
#include "SettingsFixture.h"

#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/FilePanel.h"

#include <chrono>

namespace corvane::test {

void SettingsFixture::SetUp() {
    DesktopFixture::SetUp();
    home = std::make_unique<TempHome>();
    platform::appkit::ensureApplication();
    // English is set before any window exists, so the tests can find controls by their English
    // labels.
    core::L10n::setLanguage(core::Language::en);
    installApp(notes, "com.example.notes", "Notes");
    installApp(mail, "com.example.mail", "Mail");
    desk->runUntilIdle();
    store = std::make_unique<core::SettingsStore>(core::SettingsStore::defaultURL(),
                                                  std::chrono::system_clock::now());
    store->onChange = [this](const core::Settings&) { ++changes; };
}

void SettingsFixture::TearDown() {
    controller.reset();
    store.reset();
    core::L10n::setLanguage(core::Language::system);
    home.reset();
    DesktopFixture::TearDown();
}

void SettingsFixture::installApp(platform::Pid pid, const std::string& bundleID, const std::string& name) {
    const std::string path = "/Applications/" + name + ".app";
    desk->addInstalledApp({.pid = pid, .bundleID = bundleID, .name = name, .bundlePath = path});
    // Each app is added both as installed and as running, with the same pid and bundle path.
    desk->addApp({.pid = pid, .bundleID = bundleID, .name = name, .bundlePath = path});
}

void SettingsFixture::preset(const std::function<void(core::Settings&)>& change) {
    store->update(change);
    // Preset updates are not counted, so a test sees in `changes` only what it causes itself.
    changes = 0;
}

void SettingsFixture::open(std::optional<ui::SettingsPane> pane) {
    controller = std::make_unique<ui::SettingsWindowController>(*store);
    controller->show(pane);
    // The controller is made anew on each call, replacing any window opened before.
    desk->runUntilIdle();
}

bool SettingsFixture::labelled(const QWidget* widget, const std::string& label) {
    const auto* element = platform::appkit::accessibility(widget);
    return element ? element->label == label : widget->objectName().toStdString() == label;
}

std::optional<std::string> SettingsFixture::settingsFile() const {
    return readFile(core::SettingsStore::defaultURL());
}

} // namespace corvane::test
