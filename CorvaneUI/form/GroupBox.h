#pragma once

#include <QWidget>

// The rounded, bordered box that frames a section of a form: the control background colour inside a
// one-point separator-coloured border, both following the appearance the box is drawn in. It has no
// content of its own; its owner lays out children in it. Main thread only.
namespace corvane::ui {

class GroupBox : public QWidget {
public:
    static constexpr double cornerRadius = 10;
    static constexpr double borderWidth = 1;

    explicit GroupBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane::ui
