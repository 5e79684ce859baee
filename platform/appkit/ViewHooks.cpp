/*
 * Keeps per-view pointer hooks and answers pointer questions from them. A hit-test function is
 * stored as a child object of the widget, and the first-mouse flag as a dynamic property. hitTest
 * walks up from the deepest child to the root and lets the first hooked view decide;
 * acceptsFirstMouse walks up the parents until one has set the flag.
 */
#include "platform/appkit/ViewHooks.h"

#include "platform/appkit/ViewAttachment.h"

#include <QObject>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace platform::appkit {

namespace {

constexpr const char* firstMouseProperty = "corvaneAcceptsFirstMouse";

using HitTestHolder = ViewAttachment<HitTest>;

} // namespace

void setHitTest(QWidget* view, HitTest hitTest) {
    // An empty function attaches nothing and removes any earlier hook, so a hook found later is
    // always callable.
    HitTestHolder::set(view, hitTest ? std::optional(std::move(hitTest)) : std::nullopt);
}

QPoint pointSquare(QPointF point) {
    return QPoint(int(std::floor(point.x())), int(std::floor(point.y())));
}

QWidget* hitTest(QWidget* root, QPointF point) {
    const QPoint square = pointSquare(point);
    if (!root->rect().contains(square)) {
        return nullptr;
    }
    QWidget* deepest = root->childAt(square);
    if (!deepest) {
        deepest = root;
    }
    // The walk stops after the root even when the root has a parent, so hooks above the root never
    // decide.
    for (QWidget* view = deepest; view; view = view == root ? nullptr : view->parentWidget()) {
        if (auto* holder = HitTestHolder::of(view)) {
            return holder->value(view->mapFrom(root, point), deepest);
        }
    }
    return deepest;
}

void setAcceptsFirstMouse(QWidget* view, bool accepts) {
    view->setProperty(firstMouseProperty, accepts);
}

bool acceptsFirstMouse(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        const QVariant value = w->property(firstMouseProperty);
        // A view that never set the property gives an invalid variant and defers to its parent; a
        // false set explicitly stops the walk.
        if (value.isValid()) {
            return value.toBool();
        }
    }
    return false;
}

bool hasPreciseScrollingDeltas(QPoint pixelDelta) {
    return !pixelDelta.isNull();
}

QPointF scrollingDelta(QPoint pixelDelta, QPoint angleDelta) {
    constexpr double angleUnitsPerLine = 120.0;
    if (hasPreciseScrollingDeltas(pixelDelta)) {
        return pixelDelta;
    }
    // Example: one notch of a mouse wheel, an angle delta of 120, gives one line.
    return QPointF(angleDelta) / angleUnitsPerLine;
}

} // namespace platform::appkit
