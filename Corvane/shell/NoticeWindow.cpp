#include "Corvane/shell/NoticeWindow.h"

#include "platform/appkit/Alert.h"
#include "platform/appkit/Application.h"

namespace corvane::app {

void bringUpNotice(platform::appkit::Alert& alert) {
    alert.layout();
    auto& window = alert.window();
    window.center();
    platform::appkit::activate();
    alert.show();
    window.orderFrontRegardless();
}

} // namespace corvane::app
