#pragma once

#include <QAbstractButton>

#include <string>

// The small on/off switch of a form row: a capsule track with a round knob, the accent colour when on.
// Declared to accessibility as a check box with its label and on state. Main thread only.
namespace corvane::ui {

class Switch : public QAbstractButton {
public:
    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;

    // `label` is its accessibility label and its identifier (the object name).
    Switch(const std::string& label, bool on);

    QSize sizeHint() const override { return {trackWidth, trackHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void declare();
};

} // namespace corvane::ui
