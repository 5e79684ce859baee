#pragma once

#include <QObject>

#include <functional>

class QTableWidget;
class QWidget;

namespace corvane::ui {

// The views of one column of a table, made only for the rows in view and for the rows that scroll into
// it: a list of hundreds of applications opens without making views for rows nobody sees. `make` may
// answer nullptr for a row that has none. A selected row's views draw their text in the selected text
// colour, as the table draws its own cells on the selection's fill. The table owns it. Main thread only.
class CellViews : public QObject {
public:
    CellViews(QTableWidget* table, int column, std::function<QWidget*(int row)> make);

    // Makes the views of the rows in view that have none (after the rows were reloaded).
    void fill();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The views' text colour follows their row's selection.
    void showSelection();

    QTableWidget* table_;
    QWidget* viewport_;
    int column_;
    std::function<QWidget*(int row)> make_;
};

} // namespace corvane::ui
