// The settings window's pictures: every pane, light and dark, in a short-worded, a long-worded and a CJK
// language, with lists and rules filled in.
#include "SettingsPictures.h"
#include "tools/PictureFile.h"

#include "CorvaneUI/form/InterfaceLanguage.h"
#include "CorvaneUI/settings/RuleListEditor.h"
#include "CorvaneUI/settings/SettingsWindowController.h"
#include "core/store/SettingsStore.h"
#include "core/text/L10n.h"
#include "platform/appkit/Window.h"
#include "platform/sim/Desktop.h"

#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

using namespace corvane;
using namespace platform;

namespace {

// Pairs each settings pane with the word used in its file name.
struct PaneName {
    ui::SettingsPane pane;
    const char* name;
};
constexpr PaneName panes[] = {{ui::SettingsPane::general, "general"},
                              {ui::SettingsPane::grouping, "grouping"},
                              {ui::SettingsPane::shortcuts, "shortcuts"}};
// The same three languages, in the same order, as pictureLanguages.
constexpr core::Language languages[] = {core::Language::en, core::Language::de, core::Language::ja};

// Adds three apps, each both as installed and as running with the same pid and bundle path. The
// filled settings refer to them by their bundle IDs.
void installApps(sim::Desktop& desk) {
    const struct {
        Pid pid;
        const char* bundleID;
        const char* name;
    } apps[] = {{601, "com.example.mail", "Mail"},
                {602, "com.example.terminal", "Terminal"},
                {603, "com.example.sketch", "Sketch"}};
    for (const auto& app : apps) {
        const std::string path = std::string("/Applications/") + app.name + ".app";
        desk.addInstalledApp(
            {.pid = app.pid, .bundleID = app.bundleID, .name = app.name, .bundlePath = path});
        desk.addApp({.pid = app.pid, .bundleID = app.bundleID, .name = app.name, .bundlePath = path});
    }
    desk.runUntilIdle();
}

// Sets every list and rule outright, so each call undoes what rule editing added. The second rule
// has an empty title.
void fill(core::SettingsStore& store, core::Language language) {
    store.update([language](core::Settings& s) {
        s.language = language;
        s.autoGroupApps = {"com.example.mail", "com.example.terminal"};
        s.excludedApps = {"com.example.sketch"};
        s.passthroughApps = {"com.example.terminal"};
        s.rules = {{"com.example.mail", "Inbox", "Mail"}, {"com.example.terminal", "", "Shells"}};
        s.hotkeyModifiers = {core::Modifier::control, core::Modifier::option};
        s.dragModifier = core::Modifier::shift;
    });
}

// Uses an empty base, which leaves "-<language>" and "-dark" for the dark appearance. The result
// is added to "settings-rule-editing".
std::string nameSuffix(core::Language language, appkit::Appearance appearance) {
    return pictureName("", language, appearance);
}

// The grouping pane with a new rule's title open for typing.
bool renderRuleEditing(sim::Desktop& desk, ui::SettingsWindowController& controller, const QDir& folder,
                       const std::string& suffix) {
    controller.show(ui::SettingsPane::grouping);
    desk.runUntilIdle();
    // The editor is no meta-object type of its own: found by its class among the views shown.
    auto* content = controller.window().contentView();
    // If several visible editors are found, the last one wins. isVisibleTo skips editors on panes
    // that are not shown.
    ui::RuleListEditor* rules = nullptr;
    for (auto* view : content->findChildren<QWidget*>()) {
        if (auto* editor = dynamic_cast<ui::RuleListEditor*>(view); editor && editor->isVisibleTo(content)) {
            rules = editor;
        }
    }
    if (!rules) {
        std::fprintf(stderr, "strip-pictures: the grouping pane has no rule editor\n");
        return false;
    }
    // Adds a rule for the app that has none yet, then lets a virtual second pass so the editor
    // settles before the picture is taken.
    rules->add("com.example.sketch");
    desk.advance(std::chrono::seconds(1));
    desk.runUntilIdle();
    controller.window().display();
    return savePicture(controller.window().image(), folder, "settings-rule-editing" + suffix);
}

} // namespace

bool renderSettingsPictures(sim::Desktop& desk, const QDir& folder) {
    // The store writes its file: into a home of its own, never the user's.
    QTemporaryDir home;
    // HOME points at the temporary folder while this runs, so that defaultURL() is read under it.
    // The earlier value is put back at the end.
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    installApps(desk);
    bool ok = true;
    for (const auto language : languages) {
        // A new store for each language, built after HOME was changed.
        core::SettingsStore store(core::SettingsStore::defaultURL(), std::chrono::system_clock::now());
        fill(store, language);
        ui::adoptInterfaceLanguage(language);
        for (const auto appearance : {appkit::Appearance::aqua, appkit::Appearance::darkAqua}) {
            // Each appearance starts from the same lists (the rule being edited is not kept).
            fill(store, language);
            // A new controller for each appearance, so no pane state is carried over from the
            // other appearance.
            ui::SettingsWindowController controller(store);
            controller.window().setAppearance(appearance);
            for (const auto& [pane, name] : panes) {
                controller.show(pane);
                desk.advance(std::chrono::seconds(1));
                desk.runUntilIdle();
                controller.window().display();
                // Builds by hand the same name pictureName would give for "settings-" plus the
                // pane word.
                std::string file = std::string("settings-") + name + "-" + core::toString(language);
                if (appearance == appkit::Appearance::darkAqua) {
                    file += "-dark";
                }
                ok = savePicture(controller.window().image(), folder, file) && ok;
            }
            ok = renderRuleEditing(desk, controller, folder, nameSuffix(language, appearance)) && ok;
            // Hides the window before the controller is destroyed at the end of the pass.
            controller.window().orderOut();
        }
    }
    ui::adoptInterfaceLanguage(core::Language::system);
    qputenv("HOME", previousHome);
    return ok;
}
