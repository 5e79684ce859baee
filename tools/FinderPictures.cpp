/*
 * Renders picture files of the tab finder and the name prompt for every picture language and
 * appearance. For each language it first adopts that language as the interface language. Then, for
 * each appearance, it draws the finder with a sample list and with a query that matches nothing,
 * and the prompt in its rename and save-group forms. Each window is settled on the simulated
 * desktop, displayed, and saved with savePicture under a name built by pictureName. A failed save
 * does not stop the run, but it makes the result false, and the system language is adopted again
 * at the end.
 */
#include "tools/FinderPictures.h"
#include "tools/PictureFile.h"

#include "CorvaneUI/finder/TabFinder.h"
#include "CorvaneUI/form/InterfaceLanguage.h"
#include "CorvaneUI/strip/NamePrompt.h"
#include "core/text/L10n.h"
#include "platform/appkit/Alert.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/Window.h"
#include "platform/sim/Desktop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

#include <chrono>
#include <string>
#include <vector>

using namespace corvane;
namespace appkit = platform::appkit;
using core::L10n;

namespace {

// The process whose application icon the sample rows use.
constexpr platform::Pid notesPid = 501;

// Advances the simulated clock by 300 ms so timed work has fired, then flushes deferred deletions,
// then drains the desktop's queue.
void settle(platform::sim::Desktop& desk) {
    desk.advance(std::chrono::milliseconds(300));
    // Rows the list let go of are deleted when the main loop turns, which this program has none of.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    desk.runUntilIdle();
}

// Tabs of two groups as the finder lists them: with and without an icon, one untitled, one too long.
std::vector<ui::TabFinderEntry> entries() {
    // The icon is made at the finder's own icon side, so rows draw it without scaling.
    const auto icon = appkit::applicationIcon(notesPid, ui::TabFinder::iconSide);
    // The group labels come from the localized string for the adopted language, so each picture
    // shows its own language.
    const std::string group1 = "Notes · " + L10n::t("tabFinder.group", std::int64_t(1));
    const std::string group2 = "Mail · " + L10n::t("tabFinder.group", std::int64_t(2));
    return {
        {icon, "Groceries", group1, {"Groceries", "Notes"}},
        {icon,
         "Trip to the coast — packing list, bookings, ferry times and the campsite",
         group1,
         {"Trip", "Notes"}},
        {icon, "会議のメモ", group1, {"会議のメモ", "Notes"}},
        {std::nullopt, "Inbox", group2, {"Inbox", "Mail"}},
        {std::nullopt, "", group2, {"", "Mail"}},
    };
}

bool renderFinder(platform::sim::Desktop& desk, const QDir& folder, core::Language language,
                  appkit::Appearance appearance, bool nothingFound) {
    ui::TabFinder finder(entries());
    finder.window().setAppearance(appearance);
    finder.show();
    if (nothingFound) {
        // "xyz" matches none of the sample entries, which gives the finder's nothing-found state.
        finder.field().setText(QStringLiteral("xyz"));
    }
    settle(desk);
    finder.window().display();
    const bool ok =
        savePicture(finder.window().image(), folder,
                    pictureName(nothingFound ? "tab-finder-none" : "tab-finder", language, appearance));
    finder.close();
    return ok;
}

bool renderPrompt(platform::sim::Desktop& desk, const QDir& folder, core::Language language,
                  appkit::Appearance appearance, bool preset) {
    // The save-group form has a title, an info text and an empty value; the rename form has no
    // info text and comes prefilled with "Groceries".
    auto built = preset ? ui::NamePrompt::alert(L10n::t("tabBar.savePresetTitle"),
                                                L10n::t("tabBar.savePresetInfo"), "")
                        : ui::NamePrompt::alert(L10n::t("tabBar.renameTitle"), std::nullopt, "Groceries");
    auto& alert = *built.alert;
    // Laid out before the appearance is set and the window is centred, so centring works from the
    // laid-out size.
    alert.layout();
    alert.window().setAppearance(appearance);
    alert.window().center();
    alert.show();
    settle(desk);
    alert.window().display();
    const bool ok =
        savePicture(alert.window().image(), folder,
                    pictureName(preset ? "name-prompt-group" : "name-prompt-tab", language, appearance));
    alert.window().close();
    return ok;
}

} // namespace

bool renderFinderPictures(platform::sim::Desktop& desk, const QDir& folder) {
    bool ok = true;
    for (const auto language : pictureLanguages) {
        ui::adoptInterfaceLanguage(language);
        for (const auto appearance : pictureAppearances) {
            for (const bool nothingFound : {false, true}) {
                // The call comes before "&& ok" so that a failed picture cannot short-circuit the
                // ones after it.
                ok = renderFinder(desk, folder, language, appearance, nothingFound) && ok;
            }
            for (const bool preset : {false, true}) {
                ok = renderPrompt(desk, folder, language, appearance, preset) && ok;
            }
        }
    }
    // Adopts the system language again so that later work does not keep the last picture language.
    ui::adoptInterfaceLanguage(core::Language::system);
    return ok;
}
