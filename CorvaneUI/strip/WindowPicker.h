#pragma once

#include "CorvaneUI/strip/WindowCandidate.h"

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;

namespace corvane::ui {

// A checkbox or button of the picker: the first click acts even when its panel is not key.
class PickerButton : public QPushButton {
public:
    explicit PickerButton(const QString& title, QWidget* parent = nullptr);
};

// A row of the picker: the box, the application's icon and name, and the window's title.
class PickerCheckbox : public QCheckBox {
public:
    explicit PickerCheckbox(QWidget* parent = nullptr);
    int tag = 0;

protected:
    bool hitButton(const QPoint& pos) const override;
};

// The list of windows offered as checkboxes; hands back the window numbers ticked. Made with its list,
// texts and minimum, which never change afterwards. Main thread only.
class WindowPicker {
public:
    struct Wording {
        std::string title;
        std::string button;
        std::string empty;
        // How many windows must be offered for the list to show, and ticked for the button to act.
        int minimum = 1;
    };

    WindowPicker(std::vector<WindowCandidate> candidates, Wording wording,
                 std::function<void(std::vector<std::uint32_t>)> onAdd);
    ~WindowPicker();

    // The view, built on first use.
    QWidget* view();
    void loadView();
    void toggled();
    void add();

    const std::vector<PickerCheckbox*>& checkboxes() const { return checkboxes_; }
    PickerButton& addButton();
    // The text shown instead of the list, when the list is too short.
    QLabel* emptyLabel() const { return emptyLabel_; }
    const std::vector<WindowCandidate>& candidates() const { return candidates_; }
    // The scroll view's height, in points.
    int listHeight() const;

    static constexpr int rowHeight = 24;
    static constexpr int rowWidth = 306;
    static constexpr int listWidth = 320;
    static constexpr int visibleRows = 10;

private:
    std::vector<PickerCheckbox*> checkboxes_;
    std::unique_ptr<QWidget> view_;
    PickerButton* addButton_ = nullptr;
    QWidget* list_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    std::vector<WindowCandidate> candidates_;
    Wording wording_;
    std::function<void(std::vector<std::uint32_t>)> onAdd_;
};

} // namespace corvane::ui
