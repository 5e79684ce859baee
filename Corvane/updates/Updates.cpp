#include "Corvane/updates/Updates.h"

#include "platform/appkit/Alert.h"
#include "platform/system/Bundle.h"

namespace corvane::app {

std::shared_ptr<Updates> Updates::make() {
    return std::shared_ptr<Updates>(new Updates());
}

Updates::Updates() = default;

Updates::~Updates() = default;

void Updates::start(bool) {}

void Updates::checkSoon() {}

void Updates::showNotice() {}

void Updates::installOrCheck() {}

std::string Updates::appVersion() {
    return platform::bundle::mainBundle().infoString("CFBundleShortVersionString").value_or("dev");
}

std::string Updates::appBuild() {
    return platform::bundle::mainBundle().infoString("CFBundleVersion").value_or("dev");
}

void Updates::setReady(std::optional<std::string> version, std::function<void()> installNow) {
    ready = std::move(version);
    install = std::move(installNow);
    if (onChange) {
        onChange();
    }
}

} // namespace corvane::app
