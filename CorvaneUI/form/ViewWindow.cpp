/*
 * Finds the window whose content view holds a view by scanning every window, then converts the
 * view's points into window-server coordinates through that window's frame.
 */
#include "CorvaneUI/form/ViewWindow.h"

#include "platform/appkit/Application.h"
#include "platform/appkit/Window.h"

#include <QWidget>

namespace corvane::ui {

platform::appkit::Window* windowOf(const QWidget* view) {
    if (!view) {
        return nullptr;
    }
    for (auto* window : platform::appkit::windows()) {
        const QWidget* content = window->contentView();
        if (content && (content == view || content->isAncestorOf(view))) {
            return window;
        }
    }
    return nullptr;
}

Point globalPoint(const QWidget* view, Point local) {
    auto* window = windowOf(view);
    if (!window) {
        return {0, 0};
    }
    const QWidget* content = window->contentView();
    const QPointF inContent = view->mapTo(content, QPointF(local.x, local.y));
    // The content hangs below the title bar, if any.
    const auto frame = window->serverFrame();
    // The difference of the two heights is the strip above the content: a 500-point frame over 472
    // points of content puts content y 0 at frame y 28.
    const double top = frame.height() - window->contentRect().height();
    return {frame.x() + inContent.x(), frame.y() + top + inContent.y()};
}

} // namespace corvane::ui
