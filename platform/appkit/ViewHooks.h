#pragma once

#include <QPoint>
#include <QPointF>

#include <functional>

class QWidget;

// What a view tells the window about pointer input, beyond Qt's own widget properties.
namespace platform::appkit {

// Picks the view that gets a press at `point` (in `view`'s coordinates) when `deepest` is the deepest
// visible child under it (or `view` itself): answer `deepest`, `view`, another view, or nullptr to let
// the point go to no view at all.
using HitTest = std::function<QWidget*(QPointF point, QWidget* deepest)>;
void setHitTest(QWidget* view, HitTest hitTest);
// The view under `point` of the window's root `root` (root coordinates), after every hit-test hook on the
// way down: the nearest hooked ancestor of the deepest child decides. The pointer moves in fractions of a
// point on a display of scale 2; the point belongs to the view whose squares hold it.
QWidget* hitTest(QWidget* root, QPointF point);
// The whole point whose square holds `point` (10.5 lies in the square from 10 to 11).
QPoint pointSquare(QPointF point);

// Whether a click in a window that is not key also acts on this view (default false: it only brings the
// window forward). Inherited from the nearest ancestor that says.
void setAcceptsFirstMouse(QWidget* view, bool accepts);
bool acceptsFirstMouse(const QWidget* view);

// A wheel event's deltas as the framework gives them: precise deltas (points, from a trackpad) when the
// event has pixel deltas, else lines (angle delta / 120).
bool hasPreciseScrollingDeltas(QPoint pixelDelta);
QPointF scrollingDelta(QPoint pixelDelta, QPoint angleDelta);

} // namespace platform::appkit
