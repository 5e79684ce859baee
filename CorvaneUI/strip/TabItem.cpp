/*
 * Defines the untitled fallback and item equality. Icons compare by the pixel data's cacheKey and
 * the template flag, not by their pixel values.
 */
#include "CorvaneUI/strip/TabItem.h"

#include "core/text/L10n.h"

namespace corvane::ui {

namespace {

bool sameIcon(const std::optional<platform::appkit::Image>& a,
              const std::optional<platform::appkit::Image>& b) {
    // Two absent icons are equal, and one absent icon makes the items differ.
    if (!a || !b) {
        return !a && !b;
    }
    return a->pixels.cacheKey() == b->pixels.cacheKey() && a->isTemplate == b->isTemplate;
}

} // namespace

std::string shownTitle(const std::string& title) {
    // Only an empty title is replaced; a title of spaces is kept as it is.
    return title.empty() ? core::L10n::t("tabBar.untitled") : title;
}

bool operator==(const TabItem& a, const TabItem& b) {
    return a.id == b.id && a.title == b.title && sameIcon(a.icon, b.icon) && a.dimmed == b.dimmed &&
           a.fullScreen == b.fullScreen && a.appName == b.appName && a.color == b.color &&
           a.pinned == b.pinned && a.paired == b.paired;
}

} // namespace corvane::ui
