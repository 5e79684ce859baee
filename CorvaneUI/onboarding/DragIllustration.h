#pragma once

#include <QWidget>

class QPainter;

namespace corvane::ui {

// The ready page's picture: one window dragged onto another, with the pointer and its trail. Takes no input
// and is no accessibility element.
class DragIllustration : public QWidget {
public:
    DragIllustration();
    QSize sizeHint() const override { return {360, 190}; }

    // One mock window: body, title band, outline, the three buttons and three text lines.
    static void drawWindow(QPainter& painter, const QRectF& rect, bool active, const QWidget* view);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane::ui
