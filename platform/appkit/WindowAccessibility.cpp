/*
 * Builds a dictionary tree that describes one of this application's windows to accessibility
 * clients. windowAccessibility looks the window up by its number, takes its frame from the window
 * server (or else from the window's own record) and walks the accessibility tree of the window's
 * host widget. nodeValue converts each node and recurses into its children, leaving out empty
 * optional fields. It gives a node a frame only when its view lies inside the host, offset by the
 * window's origin. Calls must come from the main thread.
 */
#include "platform/appkit/WindowAccessibility.h"

#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowHost.h"
#include "platform/cg/OwnWindows.h"
#include "platform/dispatch/Dispatch.h"

#include <QWidget>

namespace platform::appkit {

namespace {

cf::Value nodeValue(const AccessibilityNode& node, const QWidget* host, Point origin) {
    cf::Dictionary d;
    d["role"] = node.role;
    if (!node.subrole.empty()) {
        d["subrole"] = node.subrole;
    }
    d["label"] = node.label;
    if (!node.help.empty()) {
        d["help"] = node.help;
    }
    if (!node.value.isNull()) {
        d["value"] = node.value;
    }
    if (node.selected) {
        d["selected"] = *node.selected;
    }
    cf::Array actions(node.actions.begin(), node.actions.end());
    d["actions"] = std::move(actions);
    // mapTo is only meaningful when the host is the view or one of its ancestors, so a view
    // outside the host gets no frame.
    if (node.view && host && (node.view == host || host->isAncestorOf(node.view))) {
        // Without an area the whole view is used: a 50×30 view at (10,20) in the host, in a window
        // at (100,200), gives the frame {110,220,50,30}.
        const QRect area = node.area.value_or(node.view->rect());
        const QPoint at = node.view->mapTo(host, area.topLeft());
        d["frame"] = Rect{origin.x + at.x(), origin.y + at.y(), double(area.width()), double(area.height())};
    }
    cf::Array children;
    for (const auto& child : node.children) {
        children.push_back(nodeValue(child, host, origin));
    }
    d["children"] = std::move(children);
    return d;
}

} // namespace

cf::Value windowAccessibility(cg::WindowNumber number) {
    dispatch::assertMain();
    Window* window = Window::withNumber(number);
    if (!window) {
        // An unknown number, or a window of another application, yields a null value rather than
        // an empty dictionary.
        return {};
    }
    // The window server's frame: windows are also moved by number, which the window does not see.
    const Rect frame = cg::windowFrame(number).value_or(window->serverFrame());
    const QWidget* host = window->host();
    cf::Array children;
    for (const auto& node : accessibilityTree(host)) {
        children.push_back(nodeValue(node, host, frame.origin));
    }
    cf::Dictionary d;
    d["role"] = std::string("AXWindow");
    d["label"] = window->title();
    d["frame"] = frame;
    d["number"] = std::int64_t(number);
    d["children"] = std::move(children);
    return d;
}

} // namespace platform::appkit
