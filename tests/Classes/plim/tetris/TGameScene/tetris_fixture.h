// The 10x20 game's tests: the mini-game kit's device on the box's 640-wide design, the game's
// pictures and its sample scene layout, saved games written so a case starts on exactly the board
// it shows, and stepped time. The guide is marked done unless a case clears it.
#pragma once
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/minigame/BoxNode.h"
#include "Classes/plim/tetris/TGameScene/TMainLayer.h"
#include "Classes/plim/tetris/TGameScene/TSceneManage.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/GLView.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/random.h"
#include "tests/Classes/plim/common/plim_fixture.h"
#include "tests/Classes/plim/gameconfig/fall_boards.h"
#include "tests/Classes/plim/gameconfig/fall_device.h"
#include "tests/support/engine_steps.h"
#include "tests/support/harness.h"

namespace tetristest {

using Board10 = falltest::Board<10, 20>;
inline Board10 rows(const std::vector<std::string>& lines) { return falltest::board<10, 20>(lines); }

// The first piece starts this long after the scene is built.
constexpr double kFirstPiece = 1.75;

class Tetris : public plimtest::Game {
protected:
    void SetUp() override {
        Mini::SetUp();
        falltest::boardDevice(device.assets, "animation/Start/fk.png", "animation/main_vesk/chessdi.png");
        device.assets.write("animation/Fail/timer1.png", gbtest::pngHeader(200, 200));
        device.assets.write("animation/Fail/timer2.png", gbtest::pngHeader(200, 200));
        device.assets.write("animation/Fail/number_6.png", gbtest::pngHeader(670, 87));
        device.assets.write("animation/faildpage_zim.csb",
                            minitest::layoutWith({"Button_jxtg", "Button_mfjs", "Button_cxks", "Button_zan", "cha"}));
        copySample("animation/background_tetris_Z.csb");
        GameData* data = GameData::getInstance();
        data->tetrisModelData.guideDone = 1;
        data->skipLevelAd = true;
        TMainLayer::registerScene();
        engine::AudioEngine::getInstance()->clearCalls();
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Mini::TearDown();
    }

    void copySample(const std::string& file) {
        std::ifstream in(gbtest::sourceDir() + "/assets/plim/" + file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        ASSERT_FALSE(bytes.str().empty()) << file;
        device.assets.write(file, bytes.str());
    }

    // A saved game on this board; the next scene resumes it.
    static void save(const Board10& b, int shape = -1, int x = 5, int y = 19, int level = 1, int score = 0,
                     int target = 1200, std::array<int, 3> next = {0, 1, 2}, int lines = 0) {
        _tetrismodeldata& s = GameData::getInstance()->tetrisModelData;
        falltest::fillRecord(s, b, shape, x, y, level, score, target, next);
        s.savedLines = lines;
    }

    // The game's own scene; its first piece enters kFirstPiece later.
    TSceneManage* enter() {
        gbtest::endEarlierCaseScene();
        gbtest::enterScene(TMainLayer::createScene());
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        layer = running ? dynamic_cast<TMainLayer*>(running->getChildByName("mainlayer")) : nullptr;
        game = layer ? layer->getGameLayer() : nullptr;
        return game;
    }
    // Entered and played until the first piece falls.
    TSceneManage* enterPlaying() {
        if (!enter()) return nullptr;
        gbtest::seconds(kFirstPiece);
        return game;
    }

    TMainLayer* layer = nullptr;
    TSceneManage* game = nullptr;
};

}  // namespace tetristest
