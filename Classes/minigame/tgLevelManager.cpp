#include "Classes/minigame/tgLevelManager.h"

tgLevelManager* tgLevelManager::getInstance() {
    static tgLevelManager instance;
    return &instance;
}
