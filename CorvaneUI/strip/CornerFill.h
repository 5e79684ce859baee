#pragma once

#include <QWidget>

namespace corvane::ui {

// The skirt's content: a square in the strip colour at each end, the rest left clear, so that the strip's
// colour shows through the shown window's rounded top corners.
class CornerFill : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane::ui
