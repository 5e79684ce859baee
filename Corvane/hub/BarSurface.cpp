/*
 * Builds the StripSurface for bars that are StripTabBar instances. Each function that takes a bar
 * downcasts the TabBar and does nothing for any other kind, so the hub can call it on every bar.
 * wire hands each strip command to the matching strip callback. applySettings maps the
 * close-button and appearance settings onto the strip, panel and skirt, and setUpdateAvailable
 * forwards to the strip. Both preview functions capture the same DropPreview shared pointer, which
 * keeps it alive while the surface's functions exist.
 */
#include "Corvane/hub/BarSurface.h"

#include "Corvane/engine/StripTabBar.h"

#include <utility>

namespace corvane::app {

namespace {

// Maps the setting to an explicit appearance: system gives none, and none is passed on to
// setAppearance as is. A value outside the three listed falls out of the switch and also gives
// none.
std::optional<platform::appkit::Appearance> appearanceOf(core::BarAppearance appearance) {
    switch (appearance) {
    case core::BarAppearance::system:
        return std::nullopt;
    case core::BarAppearance::light:
        return platform::appkit::Appearance::aqua;
    case core::BarAppearance::dark:
        return platform::appkit::Appearance::darkAqua;
    }
    return std::nullopt;
}

} // namespace

StripSurface barSurface(std::shared_ptr<ui::DropPreview> preview) {
    StripSurface surface;
    // The commands arrive by value and are moved out field by field into the strip's callbacks, so
    // nothing is copied.
    surface.wire = [](TabBar& bar, StripCommands c) {
        auto* strips = dynamic_cast<StripTabBar*>(&bar);
        if (!strips) {
            return;
        }
        auto& strip = strips->strip();
        strip.onSelect = std::move(c.onSelect);
        strip.onClose = std::move(c.onClose);
        strip.onReorder = std::move(c.onReorder);
        strip.onDetach = std::move(c.onDetach);
        strip.onUngroup = std::move(c.onUngroup);
        strip.onUpdate = std::move(c.onUpdate);
        strip.onMinimizeGroup = std::move(c.onMinimizeGroup);
        strip.onMoveToDisplay = std::move(c.onMoveToDisplay);
        strip.onRename = std::move(c.onRename);
        strip.onColor = std::move(c.onColor);
        strip.onPin = std::move(c.onPin);
        strip.onSplitOption = std::move(c.onSplitOption);
        strip.onSplit = std::move(c.onSplit);
        strip.onAdd = std::move(c.onAdd);
        strip.onSavePreset = std::move(c.onSavePreset);
        strip.onFindTabs = std::move(c.onFindTabs);
        strip.candidates = std::move(c.candidates);
        strip.onMoveGroup = std::move(c.onMoveGroup);
    };
    surface.applySettings = [](TabBar& bar, const core::Settings& s) {
        auto* strips = dynamic_cast<StripTabBar*>(&bar);
        if (!strips) {
            return;
        }
        // Closing detaches only when the close button is set to remove from group; any other
        // setting passes false.
        strips->strip().setCloseDetaches(s.closeButton == core::CloseButtonAction::removeFromGroup);
        strips->panel().setAppearance(appearanceOf(s.tabBarAppearance));
        strips->skirt().setAppearance(appearanceOf(s.tabBarAppearance));
        // The skirt's content view is asked to update after its appearance changes; a skirt
        // without a content view is skipped.
        if (auto* skirt = strips->skirt().contentView()) {
            skirt->update();
        }
    };
    surface.setUpdateAvailable = [](TabBar& bar, bool available) {
        if (auto* strips = dynamic_cast<StripTabBar*>(&bar)) {
            strips->strip().setUpdateAvailable(available);
        }
    };
    // Each lambda holds its own copy of the shared pointer, so the preview lives as long as these
    // functions.
    surface.showPreview = [preview](const Rect& rect, bool group) { preview->show(rect, group); };
    surface.hidePreview = [preview] { preview->hide(); };
    return surface;
}

} // namespace corvane::app
