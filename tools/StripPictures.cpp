// Renders every window of Corvane into PNG files, for looking at them: the tab strip and the drop preview
// in their main states, the settings window at each pane, the tab finder, the name prompt, the status icon
// and menu, onboarding, the crash notice and the report and move alerts:
//
//   strip-pictures OUTPUT-FOLDER
//
// Runs on a simulated desktop of its own (virtual time, offscreen).
#include "SettingsPictures.h"

#include "CorvaneUI/form/InterfaceLanguage.h"
#include "CorvaneUI/strip/DropPreview.h"
#include "CorvaneUI/strip/TabStripView.h"
#include "platform/Backend.h"
#include "platform/appkit/Application.h"
#include "platform/appkit/ScreenGeometry.h"
#include "platform/appkit/Window.h"
#include "platform/sim/Desktop.h"
#include "tools/FinderPictures.h"
#include "tools/MenuPictures.h"
#include "tools/NoticePictures.h"
#include "tools/PictureFile.h"

#include <QDir>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace corvane;
using namespace platform;
using ui::TabItem;

namespace {

// The strip's top-left corner, in the top-left coordinates that mouseMove uses as well. The panel
// frame is converted with toCocoa before it is set.
constexpr double stripX = 100;
constexpr double stripY = 70;
// The app that main() adds to the desktop. Every tab takes its icon from it.
constexpr Pid notesPid = 501;

// One strip picture. width is in points, and active is an index into items.
struct Scene {
    std::string name;
    double width = 600;
    std::vector<TabItem> items;
    int active = 0;
    appkit::Appearance appearance = appkit::Appearance::aqua;
    // A point of the strip the pointer rests on, if any.
    std::optional<double> hoverX;
    bool updateAvailable = false;
};

// Every tab is a Notes window with the same 16-point icon.
TabItem tab(std::uint32_t id, std::string title) {
    TabItem item;
    item.id = id;
    item.title = std::move(title);
    item.appName = "Notes";
    item.icon = appkit::applicationIcon(notesPid, 16);
    return item;
}

// Ids start at 2000 and titles repeat every ten: tabs(12) gives ids 2000 to 2011, with "Groceries"
// again at index 10.
std::vector<TabItem> tabs(int count) {
    std::vector<TabItem> list;
    const char* titles[] = {"Groceries", "Trip to the coast", "Reading list", "Recipes", "Budget 2027",
                            "Letters",   "Garden plan",       "Birthdays",    "Books",   "Films"};
    for (int i = 0; i < count; ++i) {
        list.push_back(tab(std::uint32_t(2000 + i), titles[i % 10]));
    }
    return list;
}

// Eight light scenes, then a dark copy of each named with "-dark", so sixteen pictures in all.
std::vector<Scene> scenes() {
    std::vector<Scene> list;
    // Fields are filled in declaration order: name, width, items, active, appearance, hoverX and
    // updateAvailable.
    list.push_back({"strip-one-tab", 600, tabs(1)});
    list.push_back({"strip-two-tabs", 600, tabs(2), 1});
    list.push_back({"strip-five-tabs", 800, tabs(5), 2});
    list.push_back({"strip-overflow", 500, tabs(10), 3});
    auto marked = tabs(5);
    marked[0].pinned = true;
    marked[1].pinned = true;
    marked[2].color = core::TabColor::red;
    marked[3].color = core::TabColor::blue;
    marked[3].title = "Named tab";
    marked[4].dimmed = true;
    list.push_back({"strip-pinned-marked-resting", 700, marked, 2});
    auto split = tabs(4);
    split[1].paired = true;
    split[2].paired = true;
    list.push_back({"strip-split", 700, split, 1});
    list.push_back({"strip-hover", 600, tabs(3), 0, appkit::Appearance::aqua, 250});
    // The empty braces leave hoverX unset, so the pointer is parked away from the strip.
    list.push_back({"strip-update-available", 600, tabs(3), 0, appkit::Appearance::aqua, {}, true});
    std::vector<Scene> dark;
    // Copied by value, so the light scenes are kept as they are.
    for (auto scene : list) {
        scene.name += "-dark";
        scene.appearance = appkit::Appearance::darkAqua;
        dark.push_back(scene);
    }
    list.insert(list.end(), dark.begin(), dark.end());
    return list;
}

bool renderStrip(sim::Desktop& desk, const Scene& scene, const QDir& folder) {
    auto strip = std::make_unique<ui::TabStripView>();
    auto panel = std::make_unique<appkit::Panel>(Rect{0, 0, scene.width, ui::TabStripView::stripHeight});
    panel->setAppearance(scene.appearance);
    panel->setContentView(strip.get());
    panel->setFrame(appkit::toCocoa(Rect{stripX, stripY, scene.width, ui::TabStripView::stripHeight}));
    panel->orderFrontRegardless();
    strip->setUpdateAvailable(scene.updateAvailable);
    strip->update(scene.items, scene.active);
    // The pointer rests hoverX points into the strip and 15 points below its top. Otherwise it
    // goes to (0, 899), the bottom-left corner of the 1440×900 display main() sets up, well away
    // from the strip at y 70.
    if (scene.hoverX) {
        desk.mouseMove({stripX + *scene.hoverX, stripY + 15});
    } else {
        desk.mouseMove({0, 899});
    }
    desk.advance(std::chrono::milliseconds(300));
    desk.runUntilIdle();
    panel->display();
    const bool ok = savePicture(panel->image(), folder, scene.name);
    // The strip is detached before the unique_ptrs are destroyed. The panel goes first, and must
    // not be left pointing at the strip.
    panel->setContentView(nullptr);
    return ok;
}

// The drop preview's hint is the one text of the strip's windows: drawn in each language.
bool renderPreviews(sim::Desktop& desk, const QDir& folder) {
    bool ok = true;
    for (const auto language : pictureLanguages) {
        ui::adoptInterfaceLanguage(language);
        for (const auto appearance : pictureAppearances) {
            for (const bool group : {false, true}) {
                auto preview = ui::DropPreview::make();
                // The rectangle starts at (200, 150) and is 520 by 360; the bool picks the group
                // hint.
                preview->show({200, 150, 520, 360}, group);
                preview->panel()->setAppearance(appearance);
                desk.advance(std::chrono::milliseconds(300));
                desk.runUntilIdle();
                preview->panel()->display();
                ok = savePicture(preview->panel()->image(), folder,
                                 pictureName(group ? "drop-preview-group" : "drop-preview-window", language,
                                             appearance)) &&
                     ok;
            }
        }
    }
    ui::adoptInterfaceLanguage(core::Language::system);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Exits with 2 on bad usage, 1 if the folder cannot be made or any picture failed, and 0
    // otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: strip-pictures OUTPUT-FOLDER\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") makes the folder and any missing parents, and succeeds when they already exist.
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "strip-pictures: cannot make %s\n", argv[1]);
        return 1;
    }
    // A platform the caller has set is kept; otherwise Qt draws offscreen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    auto desk = sim::Desktop::virtualTime();
    // One 1440×900 display. renderStrip's parked pointer position (0, 899) lies on its last row.
    desk->addDisplay({.frame = {0, 0, 1440, 900}});
    desk->addApp({.pid = notesPid, .bundleID = "com.example.notes", .name = "Notes"});
    desk->runUntilIdle();
    appkit::ensureApplication();
    bool ok = true;
    for (const auto& scene : scenes()) {
        // The render comes before "&& ok", so every scene is drawn even after a failure.
        ok = renderStrip(*desk, scene, folder) && ok;
    }
    ok = renderPreviews(*desk, folder) && ok;
    ok = renderSettingsPictures(*desk, folder) && ok;
    ok = renderNotices(*desk, folder) && ok;
    ok = renderFinderPictures(*desk, folder) && ok;
    ok = renderMenuPictures(*desk, folder) && ok;
    desk->runUntilIdle();
    platform::install({});
    return ok ? 0 : 1;
}
