/*
 * Paints two squares as tall as the widget, one at each end, in the strip's bar colour resolved
 * for this widget's appearance. The middle is left unpainted.
 */
#include "CorvaneUI/strip/CornerFill.h"

#include "CorvaneUI/strip/TabStripView.h"
#include "platform/dispatch/Dispatch.h"

#include <QPainter>

namespace corvane::ui {

void CornerFill::paintEvent(QPaintEvent*) {
    platform::dispatch::assertMain();
    QPainter painter(this);
    const QColor colour = TabStripView::barColor().resolved(this);
    const int h = height();
    painter.fillRect(QRect(0, 0, h, h), colour);
    painter.fillRect(QRect(width() - h, 0, h, h), colour);
}

} // namespace corvane::ui
