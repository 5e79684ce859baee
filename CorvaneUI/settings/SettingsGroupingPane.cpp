// The grouping pane: how a drag groups windows, and which applications and titles group by themselves.
#include "CorvaneUI/form/Form.h"
#include "CorvaneUI/settings/AppListEditor.h"
#include "CorvaneUI/settings/RuleListEditor.h"
#include "CorvaneUI/settings/SettingsControls.h"
#include "CorvaneUI/settings/SettingsWindowController.h"
#include "core/text/L10n.h"
#include "platform/appkit/Accessibility.h"
#include "platform/dispatch/Dispatch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

namespace corvane::ui {

namespace appkit = platform::appkit;
namespace dispatch = platform::dispatch;

namespace {

// The slider works in whole tenths of a second. A hold of 0.3 s sits at position 3.
constexpr int tenths = 10;
constexpr int sliderWidth = 200;
constexpr int sliderSpacing = 8;
constexpr int listRows = 3;
constexpr const char* holdValueName = "holdValue";

QString holdText(double seconds) {
    return QString::fromStdString(core::L10n::t("app.grouping.seconds", seconds));
}

// Gives the slider its row's title and the shown value text. holdTime calls it again on each
// change, so the spoken value follows the label.
void describeSlider(QSlider* slider, const QString& valueText) {
    appkit::setAccessibility(slider, appkit::AccessibilityElement{
                                         .role = "AXSlider",
                                         .label = trimmedLabel(localized("app.grouping.delay")).toStdString(),
                                         .value = valueText.toStdString()});
}

} // namespace

QWidget* SettingsWindowController::groupingPane() {
    dispatch::assertMain();
    const auto& settings = store.settings();

    // Item 0 is "none" with no data and item 1 a separator, so the modifiers start at index 2.
    auto* modifier = new QComboBox;
    modifier->addItem(localized("app.grouping.none"));
    modifier->insertSeparator(1);
    for (const auto candidate : core::Settings::dragModifiers) {
        modifier->addItem(QString::fromStdString(std::string(modifierSymbol(candidate)) + " " +
                                                 std::string(modifierName(candidate))),
                          QString::fromStdString(core::toString(candidate)));
    }
    // With no stored modifier nothing is set, so index 0, "none", stays current.
    if (const auto& chosen = settings.dragModifier.value()) {
        modifier->setCurrentIndex(modifier->findData(QString::fromStdString(core::toString(*chosen))));
    }
    declarePopUp(modifier);
    QObject::connect(modifier, &QComboBox::activated, [this, modifier] { dragModifier(modifier); });

    auto* hold = new QWidget;
    auto* holdLayout = new QHBoxLayout(hold);
    holdLayout->setContentsMargins(0, 0, 0, 0);
    holdLayout->setSpacing(sliderSpacing);
    auto* slider = new QSlider(Qt::Horizontal);
    // Both limits are turned into tenths and rounded to whole slider positions: a 0.2 s minimum
    // becomes position 2.
    slider->setRange(int(std::lround(core::Settings::minHoldSeconds * tenths)),
                     int(std::lround(core::Settings::maxHoldSeconds * tenths)));
    slider->setTickPosition(QSlider::TicksBelow);
    // Ticks, arrow keys and page keys all move one tenth at a time.
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setFixedWidth(sliderWidth);
    // Set before valueChanged is connected, so showing the stored value does not write it back.
    slider->setValue(int(std::lround(settings.dragHoldSeconds * tenths)));
    auto* value = new QLabel(holdText(settings.dragHoldSeconds));
    // holdTime finds this label by this name among the hold row's direct children.
    value->setObjectName(holdValueName);
    value->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    describeSlider(slider, value->text());
    QObject::connect(slider, &QSlider::valueChanged, [this, slider] { holdTime(slider); });
    holdLayout->addWidget(slider, 0, Qt::AlignVCenter);
    holdLayout->addWidget(value, 0, Qt::AlignVCenter);

    auto* drag =
        formSection(std::nullopt, {formRow(trimmedLabel(localized("app.grouping.modifier")), modifier),
                                   formRow(trimmedLabel(localized("app.grouping.delay")), hold)});

    // The list callbacks capture the store by reference and update it whenever an editor hands on
    // its whole new list.
    auto& settingsStore = store;
    auto* autoApps =
        new AppListEditor(withoutColons(localized("app.grouping.auto")).toStdString(), settings.autoGroupApps,
                          listRows, [&settingsStore](std::set<std::string> ids) {
                              settingsStore.update([&ids](core::Settings& s) { s.autoGroupApps = ids; });
                          });
    // Gets every rule, in stored order, each time a rule edit ends; the stored list is replaced
    // whole.
    auto* rules = new RuleListEditor(settings.rules, [&settingsStore](std::vector<core::GroupRule> list) {
        settingsStore.update([&list](core::Settings& s) { s.rules = list; });
    });
    auto* excluded =
        new AppListEditor(withoutColons(localized("app.grouping.excluded")).toStdString(),
                          settings.excludedApps, listRows, [&settingsStore](std::set<std::string> ids) {
                              settingsStore.update([&ids](core::Settings& s) { s.excludedApps = ids; });
                          });
    auto* lists = formSection(
        std::nullopt,
        {formRow(trimmedLabel(localized("app.grouping.auto")), autoApps, std::nullopt, true),
         formRow(trimmedLabel(localized("app.rules.label")), rules, std::nullopt, true),
         formRow(trimmedLabel(localized("app.grouping.excluded")), excluded, std::nullopt, true)});
    return formStack({drag, lists});
}

void SettingsWindowController::dragModifier(QComboBox* sender) {
    const auto chosen = core::modifierFromString(chosenValue(sender));
    // Stored without a check, unlike the other pop-ups. For the "none" item chosenValue is empty,
    // and whatever modifierFromString returns for that is stored.
    store.update([chosen](core::Settings& s) { s.dragModifier = chosen; });
}

void SettingsWindowController::holdTime(QSlider* sender) {
    dispatch::assertMain();
    // Tenths of a second, free of floating-point noise such as 0.30000000000000004.
    const double seconds = std::round(double(sender->value())) / tenths;
    store.update([seconds](core::Settings& s) { s.dragHoldSeconds = seconds; });
    // The value label is the slider's sibling in the hold row; FindDirectChildrenOnly keeps the
    // search to that row.
    if (auto* holder = sender->parentWidget()) {
        if (auto* label = holder->findChild<QLabel*>(holdValueName, Qt::FindDirectChildrenOnly)) {
            label->setText(holdText(seconds));
            describeSlider(sender, label->text());
        }
    }
}

} // namespace corvane::ui
