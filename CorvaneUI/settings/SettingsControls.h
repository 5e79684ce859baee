#pragma once

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;

// The controls the settings panes share: switches and pop-ups whose change runs an action of the window.
// Main thread only.
namespace corvane::ui {

// A small switch, on when `on`; `label` is its accessibility label and identifier. `action` gets the switch
// when the user flips it.
QAbstractButton* makeSwitch(const std::string& label, bool on, std::function<void(QAbstractButton*)> action);

// A pop-up of choices, each a title key and the raw value it stands for; the first item whose value is
// `selected` is chosen (the first item when none is). `action` gets the pop-up when the user chooses.
QComboBox* choicePopUp(const std::vector<std::pair<const char*, const char*>>& choices,
                       const std::string& selected, std::function<void(QComboBox*)> action);
// Declares a pop-up to accessibility; its row gives it its label.
void declarePopUp(QComboBox* popUp);
// The raw value of the chosen item; empty when there is none or it carries none.
std::string chosenValue(const QComboBox* popUp);

} // namespace corvane::ui
