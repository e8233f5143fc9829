// The kit's start-up: it starts the services of this layer, so it is built with them.
#include "channel/MMChnlManager.h"
#include "channel/QNTJ.h"
#include "core/CoreManager.h"
#include "core/FileUtils.h"
#include "core/SysConfig.h"
#include "services/Update.h"

namespace zelto {

void CoreManager::init() {
    QNTJ::getInstance()->init();
    QNTJ::getInstance()->umengAdReport(4);
    FileUtils::getInstance();
    SysConfig::getInstance();
    MMChnlManager::getInstance()->init();
    Update::check();
}

}  // namespace zelto

// Lets other native code start the kit.
extern "C" __attribute__((visibility("default"))) void zelto_CoreManager_init() { zelto::CoreManager::init(); }
