#include "CorvaneUI/form/TableStripes.h"

#include "platform/appkit/SystemColor.h"
#include "platform/dispatch/Dispatch.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <cmath>

namespace corvane::ui {

namespace appkit = platform::appkit;

TableStripes::TableStripes(QTableView* table) : QWidget(table), table_(table) {
    // A click on a stripe reaches the row under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TableStripes* TableStripes::install(QTableView* table) {
    platform::dispatch::assertMain();
    table->setAlternatingRowColors(false);
    table->setAutoFillBackground(false);
    table->viewport()->setAutoFillBackground(false);
    // The table's own background stays clear (a palette, not a style sheet, so the appearance's text
    // colours still reach the cells).
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    table->setPalette(palette);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* stripes = new TableStripes(table);
    stripes->lower();
    table->viewport()->installEventFilter(stripes);
    QObject::connect(table->verticalScrollBar(), &QScrollBar::valueChanged, stripes,
                     [stripes] { stripes->update(); });
    stripes->follow();
    return stripes;
}

double TableStripes::rowStep() const {
    if (!table_) {
        return 0;
    }
    // Rows carry no spacing of their own: a grid line, when shown, lies inside the row.
    return table_->verticalHeader()->defaultSectionSize();
}

std::vector<QRectF> TableStripes::stripes() const {
    std::vector<QRectF> rects;
    const double step = rowStep();
    if (!table_ || step <= 0) {
        return rects;
    }
    const auto rows = static_cast<int>(std::ceil(height() / step));
    for (int i = 1; i < rows; i += 2) {
        rects.emplace_back(0, i * step, width(), step);
    }
    return rects;
}

void TableStripes::paintEvent(QPaintEvent*) {
    platform::dispatch::assertMain();
    if (!table_) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(),
                     appkit::systemColor(appkit::SystemColor::alternatingContentBackground0).resolved(this));
    const double step = rowStep();
    if (step <= 0) {
        return;
    }
    // Scrolled rows take their stripes with them.
    const double shift = std::fmod(double(table_->verticalScrollBar()->value()), 2 * step);
    const QColor odd = appkit::systemColor(appkit::SystemColor::alternatingContentBackground1).resolved(this);
    for (double y = step - shift; y < height(); y += 2 * step) {
        painter.fillRect(QRectF(0, y, width(), step), odd);
    }
}

bool TableStripes::eventFilter(QObject* watched, QEvent* event) {
    if (table_ && watched == table_->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        follow();
    }
    return QWidget::eventFilter(watched, event);
}

void TableStripes::follow() {
    if (!table_) {
        return;
    }
    setGeometry(table_->viewport()->geometry());
    update();
}

} // namespace corvane::ui
