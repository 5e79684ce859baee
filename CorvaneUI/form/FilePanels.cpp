/*
 * Builds a file panel whose prompt and cancel button read in the interface language.
 */
#include "CorvaneUI/form/FilePanels.h"

#include "core/text/L10n.h"

namespace corvane::ui {

std::unique_ptr<platform::appkit::FilePanel> makeFilePanel(platform::appkit::FilePanel::Kind kind) {
    auto panel = std::make_unique<platform::appkit::FilePanel>(kind);
    // A save panel gets the save prompt key, and every other kind gets the open one.
    panel->prompt =
        core::L10n::t(kind == platform::appkit::FilePanel::Kind::save ? "app.panel.save" : "app.panel.open");
    panel->cancelTitle = core::L10n::t("app.cancel");
    return panel;
}

} // namespace corvane::ui
