// The 11x13 game's tests: the mini-game host's device on the box's 640-wide design, the board's
// pictures, saved games written so a case starts on exactly the board it shows, and stepped time.
// The guide is marked done and control mode 2 (the lobby's) is set unless a case changes them.
#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Classes/minigame/BoxNode.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/GLView.h"
#include "platform/random.h"
#include "tests/Classes/plim/common/plim_fixture.h"
#include "tests/Classes/plim/gameconfig/fall_boards.h"
#include "tests/Classes/plim/gameconfig/fall_device.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace falltest {

using Board11 = Board<11, 13>;
inline Board11 rows(const std::vector<std::string>& lines) { return board<11, 13>(lines); }
// A board of tests/Classes/plim/gameconfig/fixtures/.
inline Board11 fixture(const std::string& name) {
    return boardFile<11, 13>(gbtest::sourceDir() + "/tests/Classes/plim/gameconfig/fixtures/" + name);
}

class Fall : public plimtest::Game {
protected:
    void SetUp() override {
        Mini::SetUp();
        boardDevice(device.assets, "animation/start/fk.png", "animation/Start/chessdi.png");
        device.assets.write("animation/tupian/hb.png", gbtest::pngHeader(80, 80));
        GameData* data = GameData::getInstance();
        data->controlMode = 2;
        data->tetrisData.guideDone = 1;
        data->skipLevelAd = true;
        SceneManage::registerType();
        engine::AudioEngine::getInstance()->clearCalls();
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Mini::TearDown();
    }

    // A saved game on this board; the next game resumes it.
    static void save(const Board11& b, int shape = -1, int x = 5, int y = 12, int level = 1, int score = 0,
                     int target = 300, std::array<int, 3> next = {0, 1, 2}) {
        falltest::fillRecord(GameData::getInstance()->tetrisData, b, shape, x, y, level, score, target, next);
    }

    // The host on the 11x13 game; the first piece enters 1.1 s later.
    SceneManage* enterFall() {
        gbtest::endEarlierCaseScene();
        GameData::getInstance()->gameType = SceneManage::kGameType;
        gbtest::enterScene(GameScene::createScene());
        GameScene* h = host();
        game = h ? dynamic_cast<SceneManage*>(h->manage()) : nullptr;
        return game;
    }

    // A saved board resumed with this piece at its pivot: the piece has entered (and in control
    // mode 2 has its hints); it starts falling about two seconds later.
    SceneManage* resume(const Board11& b, int shape, int x = 5, int y = 12) {
        save(b, shape, x, y);
        if (!enterFall()) return nullptr;
        gbtest::seconds(1.2);
        return game;
    }

    SceneManage* game = nullptr;
};

}  // namespace falltest
