#include "Classes/plim/sorbHelper.h"

#include "Classes/minigame/kt.h"
#include "Classes/plim/star/TgLevel.h"
#include "platform/engine/Director.h"

jzelto::ClassInfo sorbHelper::ms_classinfo("sorbHelper", &sorbHelper::CreateObject);

sorbHelper* sorbHelper::getInstance() {
    static sorbHelper instance;
    return &instance;
}

void sorbHelper::enterGame() {
    // The game type is the list's to set, when a level is chosen.
    kt::preLoad();
    engine::Director::getInstance()->replaceScene(TgLevel::createScene());
}
