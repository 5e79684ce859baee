#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <vector>

class QTableView;

// The striped background of a list: alternating row colours over the whole visible height of the table, so
// the empty space below the last row continues the pattern while the table draws no background itself.
// It sits behind the table's viewport, never takes the pointer, and holds the table weakly. Main thread
// only.
namespace corvane::ui {

class TableStripes : public QWidget {
public:
    // Makes the table draw no background and puts the stripes behind its rows.
    static TableStripes* install(QTableView* table);

    // The height of one row with the spacing between rows.
    double rowStep() const;
    // The rectangles of the odd rows (1, 3, 5 …) within the visible height; the even rows show the
    // background colour. Empty when the table is gone.
    std::vector<QRectF> stripes() const;
    QTableView* table() const { return table_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TableStripes(QTableView* table);
    void follow();

    QPointer<QTableView> table_;
};

} // namespace corvane::ui
