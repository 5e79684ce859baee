// The free function of platform/system/Updater.h, forwarded to the installed system family.
#include "platform/system/Updater.h"

#include "platform/Backend.h"

namespace platform::updates {

std::shared_ptr<UpdaterController> makeUpdaterController(std::shared_ptr<UpdaterDelegate> delegate) {
    return systemBackend().sysMakeUpdaterController(std::move(delegate));
}

} // namespace platform::updates
