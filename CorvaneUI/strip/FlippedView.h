#pragma once

#include <QWidget>

namespace corvane::ui {

// A plain container with its origin at the top left (every Qt view is); it clips the strip's scrolling cells.
class FlippedView : public QWidget {
public:
    using QWidget::QWidget;
};

} // namespace corvane::ui
