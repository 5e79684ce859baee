#include "CorvaneUI/form/CellViews.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace corvane::ui {

CellViews::CellViews(QTableWidget* table, int column, std::function<QWidget*(int row)> make)
    : QObject(table), table_(table), viewport_(table->viewport()), column_(column), make_(std::move(make)) {
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showSelection(); });
    viewport_->installEventFilter(this);
}

void CellViews::fill() {
    const int rowHeight = std::max(1, table_->verticalHeader()->defaultSectionSize());
    const int first = std::max(0, table_->rowAt(0));
    // Before the first layout the viewport has no height yet; the table's own is at least as tall.
    const int height = std::max(table_->viewport()->height(), table_->height());
    const int end = std::min(table_->rowCount(), first + height / rowHeight + 2);
    for (int row = first; row < end; ++row) {
        if (table_->cellWidget(row, column_)) {
            continue;
        }
        if (QWidget* view = make_(row)) {
            table_->setCellWidget(row, column_, view);
        }
    }
    showSelection();
}

void CellViews::showSelection() {
    const auto* selection = table_->selectionModel();
    for (int row = 0; row < table_->rowCount(); ++row) {
        auto* view = table_->cellWidget(row, column_);
        if (!view) {
            continue;
        }
        if (selection->isRowSelected(row, QModelIndex())) {
            // Text as well as WindowText: a label over the table's viewport takes its background role,
            // and with it the text role, from there.
            const QColor selected = table_->palette().color(QPalette::HighlightedText);
            QPalette palette;
            palette.setColor(QPalette::WindowText, selected);
            palette.setColor(QPalette::Text, selected);
            view->setPalette(palette);
        } else {
            // Back to the table's colours, which follow the appearance.
            view->setPalette(QPalette());
        }
    }
}

bool CellViews::eventFilter(QObject* watched, QEvent* event) {
    // Also called while the table goes: nothing of it is asked but on a resize.
    if (event->type() == QEvent::Resize && watched == viewport_) {
        fill();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvane::ui
