/*
 * Builds the settings controls the panes share and ties each one to a callback that gets the
 * widget back. makeSwitch and choicePopUp connect a user signal (clicked, activated) to a lambda
 * that passes the control itself, so the action reads the new state from the sender. choicePopUp
 * keeps each raw value as item data and picks the current item by it. chosenValue reads that data
 * back.
 */
#include "CorvaneUI/settings/SettingsControls.h"

#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/form/Switch.h"
#include "platform/appkit/Accessibility.h"
#include "platform/appkit/Drawing.h"

#include <QComboBox>

namespace corvane::ui {

namespace appkit = platform::appkit;

QAbstractButton* makeSwitch(const std::string& label, bool on, std::function<void(QAbstractButton*)> action) {
    auto* control = new Switch(label, on);
    // clicked is emitted for a user click or click(), not for setChecked, so setting the switch
    // from code never runs the action.
    QObject::connect(control, &QAbstractButton::clicked, [control, action] { action(control); });
    return control;
}

QComboBox* choicePopUp(const std::vector<std::pair<const char*, const char*>>& choices,
                       const std::string& selected, std::function<void(QComboBox*)> action) {
    auto* popUp = new QComboBox;
    for (const auto& [key, value] : choices) {
        popUp->addItem(localized(key), QString::fromUtf8(value));
    }
    // findData gives -1 when no item carries `selected`: with values system, light and dark and a
    // stored "sepia", the pop-up falls back to index 0, "system".
    const int index = popUp->findData(QString::fromStdString(selected));
    popUp->setCurrentIndex(index < 0 ? 0 : index);
    declarePopUp(popUp);
    // activated comes only from the user, so the setCurrentIndex above does not run the action.
    QObject::connect(popUp, &QComboBox::activated, [popUp, action] { action(popUp); });
    return popUp;
}

void declarePopUp(QComboBox* popUp) {
    popUp->setFont(appkit::systemFont(systemFontSize));
    appkit::setAccessibility(popUp, appkit::AccessibilityElement{.role = "AXPopUpButton", .press = [popUp] {
                                                                     popUp->showPopup();
                                                                     return true;
                                                                 }});
}

std::string chosenValue(const QComboBox* popUp) {
    // -1 means an empty pop-up or a cleared selection, which has no item to read data from.
    if (popUp->currentIndex() < 0) {
        return {};
    }
    return popUp->currentData().toString().toStdString();
}

} // namespace corvane::ui
