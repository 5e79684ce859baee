#include "platform/appkit/ViewHooks.h"

#include <QObject>
#include <QVariant>
#include <QWidget>

namespace platform::appkit {

namespace {

constexpr const char* firstMouseProperty = "corvaneAcceptsFirstMouse";

// Holds a view's hook as a child object, so it lives and dies with the view.
class HitTestHolder : public QObject {
public:
    HitTestHolder(QWidget* view, HitTest hook) : QObject(view), hook(std::move(hook)) {}
    HitTest hook;
};

HitTestHolder* holderOf(const QWidget* view) {
    for (QObject* child : view->children()) {
        if (auto* holder = dynamic_cast<HitTestHolder*>(child)) {
            return holder;
        }
    }
    return nullptr;
}

} // namespace

void setHitTest(QWidget* view, HitTest hitTest) {
    if (auto* old = holderOf(view)) {
        delete old;
    }
    if (hitTest) {
        new HitTestHolder(view, std::move(hitTest));
    }
}

QWidget* hitTest(QWidget* root, QPoint point) {
    if (!root->rect().contains(point)) {
        return nullptr;
    }
    QWidget* deepest = root->childAt(point);
    if (!deepest) {
        deepest = root;
    }
    for (QWidget* view = deepest; view; view = view == root ? nullptr : view->parentWidget()) {
        if (auto* holder = holderOf(view)) {
            return holder->hook(view->mapFrom(root, point), deepest);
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
    return QPointF(angleDelta) / angleUnitsPerLine;
}

} // namespace platform::appkit
