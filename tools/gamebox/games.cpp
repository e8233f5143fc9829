#include "tools/gamebox/games.h"

#include "platform/random.h"

// The game calls need the game box's own layer; a build restricted to lower layers has none.
#ifdef GAMEBOX_RUNNER_GAMES
#include "Classes/SceneManger.h"
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/kt.h"
#include "platform/engine/Director.h"
#endif

namespace runner {

namespace {
bool entered = false;
}

#ifdef GAMEBOX_RUNNER_GAMES

bool enterGame(const std::string& flag, std::string* error) {
    jzelto::SceneManger* sm = jzelto::SceneManger::getInstance();
    if (sm->getGameItem(flag).gameFlag != flag) {
        if (error) *error = "no game \"" + flag + "\" in the game list";
        return false;
    }
    sm->runScene(flag);
    entered = true;
    return true;
}

bool startMiniGame(int type, std::string* state, std::string* error) {
    if (!entered) {
        if (error) *error = "minigame needs a game entered first (enter FLAG)";
        return false;
    }
    GameData* data = GameData::getInstance();
    data->gameType = type;
    if (type == 0) data->controlMode = 2;   // the lobby starts the 11x13 game with landing hints
    engine::Scene* scene = GameScene::createScene();
    if (!scene) {
        if (error) *error = "the host scene of game type " + std::to_string(type) + " failed to build";
        return false;
    }
    engine::Director::getInstance()->replaceScene(scene);
    if (state) *state = "gameType " + std::to_string(data->gameType) + " controlMode " + std::to_string(data->controlMode);
    return true;
}

bool enterLobby(std::string* error) {
    if (!entered) {
        if (error) *error = "lobby needs a game entered first (enter FLAG)";
        return false;
    }
    kt::backToMain();
    return true;
}

#else

bool enterGame(const std::string&, std::string* error) {
    if (error) *error = "this build has no game layer";
    return false;
}

bool startMiniGame(int, std::string*, std::string* error) {
    if (error) *error = "this build has no game layer";
    return false;
}

bool enterLobby(std::string* error) {
    if (error) *error = "this build has no game layer";
    return false;
}

#endif

void seedRandom(unsigned int seed) { platform::random::seed(seed); }

}  // namespace runner
