#include "Corvane/updates/Updates.h"

#include "platform/appkit/Alert.h"

namespace corvane::app {

std::shared_ptr<Updates> Updates::make() {
    return std::shared_ptr<Updates>(new Updates());
}

Updates::Updates() = default;

Updates::~Updates() = default;

void Updates::start(bool) {}

void Updates::checkSoon() {}

void Updates::showNotice() {}

void Updates::setReady(std::optional<std::string> version, std::function<void()> installNow) {
    ready = std::move(version);
    install = std::move(installNow);
    if (onChange) {
        onChange();
    }
}

} // namespace corvane::app
