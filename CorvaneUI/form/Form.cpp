#include "CorvaneUI/form/Form.h"

#include "platform/appkit/SystemColor.h"

namespace corvane::ui {

namespace workspace = platform::workspace;

std::optional<workspace::RunningApplication> frontmostOtherApp() {
    auto front = workspace::frontmostApplication();
    if (!front || front->pid == workspace::currentApplication().pid) {
        return std::nullopt;
    }
    return front;
}

QString secondaryTextStyle(const QWidget* view) {
    const auto colour = platform::appkit::systemColor(platform::appkit::SystemColor::secondaryLabel);
    return QStringLiteral("color: %1").arg(colour.resolved(view).name(QColor::HexArgb));
}

} // namespace corvane::ui
