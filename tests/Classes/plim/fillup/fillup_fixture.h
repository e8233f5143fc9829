// The timed tap game's tests: the mini-game device with the sample art of assets/plim/, a 7 x 9
// board of five colours in small CR LF tables, boards drawn as pictures through the scripted
// random source, and the game run in the real host.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/minigame/GameScene.h"
#include "Classes/plim/fillup/FillUpManage.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/effects/Drawing.h"
#include "platform/engine/effects/Skeleton.h"
#include "platform/random.h"
#include "tests/Classes/minigame/minigame_fixture.h"

namespace filluptest {

using Cell = FillUpManage::Cell;

constexpr int kBottom = 106;

// Stage rows: clears, multiplier, idle seconds, multiplier seconds, draw list, -, wand factor.
inline std::string stageTable(int c0 = 5, int c1 = 5, int c2 = 5, const std::string& draw0 = "3 5 9") {
    auto row = [](int stage, int clears, int multiplier, const std::string& draw) {
        return std::to_string(stage) + "," + std::to_string(clears) + "," + std::to_string(multiplier) + ",5.0,5," +
               draw + ",0,1.5,1,0\r\n";
    };
    return "stage,clears,multiplier,idle,seconds,draw,-,wand,flag,extra\r\n-,-,-,-,-,-,-,-,-,-\r\n" +
           row(0, c0, 2, draw0) + row(1, c1, 3, "4") + row(2, c2, 4, "6");
}

// Size n scores 10 n.
inline std::string scoreTable(int largest = 99) {
    std::string out = "size,points\r\n-,-\r\n";
    for (int n = 2; n <= largest; ++n) out += std::to_string(n) + "," + std::to_string(10 * n) + "\r\n";
    return out;
}

inline std::string propertyTable(int columns, int rows, int seconds = 60, int colours = 5) {
    return "columns,rows,seconds,-,-,colours,group\r\n-,-,-,-,-,-,-\r\n" + std::to_string(columns) + "," +
           std::to_string(rows) + "," + std::to_string(seconds) + ",0,0," + std::to_string(colours) + ",2\r\n";
}

class FillUp : public minitest::Mini {
protected:
    void SetUp() override {
        Mini::SetUp();
        copyAssetsWithout(gbtest::sourceDir() + "/assets/plim", {});
        writeTables(propertyTable(7, 9), stageTable(), scoreTable());
        GameData* data = GameData::getInstance();
        data->pieceRowY = kBottom;
        data->topInset = 0;
        data->fillupData.guideDone = 1;
        engine::AudioEngine::getInstance()->clearCalls();
    }
    void TearDown() override {
        platform::testing::clearRandomScript();
        Mini::TearDown();
    }

    void writeTables(const std::string& property, const std::string& basic, const std::string& score,
                     const std::string& patterns = "") {
        device.assets.write("config/fillup_property.csv", property);
        device.assets.write("config/fillup_basic.csv", basic);
        device.assets.write("config/fillup_score.csv", score);
        if (!patterns.empty()) device.assets.write("config/reset.txt", patterns);
        GameData::getInstance()->configInit();
    }

    // The colours of a board drawn top row first, one character a cell ('1'..'9', 'W' wand,
    // 'S' shockwave, 'D' dye), in the deal's order (column by column, bottom to top).
    static std::vector<int> cellsOf(const std::vector<std::string>& picture) {
        const int rows = static_cast<int>(picture.size());
        const int columns = static_cast<int>(picture[0].size());
        std::vector<int> out;
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                const char ch = picture[rows - 1 - r][c];
                out.push_back(ch == 'W' ? 10 : ch == 'S' ? 11 : ch == 'D' ? 12 : ch - '0');
            }
        }
        return out;
    }

    // Starts the game on the host with a dealt board (boxes only) and waits out the opening.
    FillUpManage* play(const std::vector<std::string>& picture, int drawIndex = 0) {
        std::vector<int> script{drawIndex};
        for (int v : cellsOf(picture)) script.push_back(v - 1);
        platform::testing::scriptRandom(script);
        return enter(true);
    }

    // Starts the game on the host resuming a saved board (props allowed).
    FillUpManage* resume(const std::vector<std::string>& picture, int seconds = 30) {
        _fillupdata& s = GameData::getInstance()->fillupData;
        s.hasSave = 1;
        const std::vector<int> cells = cellsOf(picture);
        for (std::size_t i = 0; i < cells.size(); ++i) s.cells[i] = cells[i];
        s.timeNumber = seconds;
        s.score = 0;
        s.barStage = 0;
        s.barCount = 0;
        s.scoreMultiplier = 1;
        s.multiplierSeconds = 0;
        s.idleSeconds = 5;
        s.barFull = 0;
        return enter(true);
    }

    FillUpManage* enter(bool waitOpening) {
        GameData::getInstance()->gameType = FillUpManage::kGameType;
        gbtest::enterScene(GameScene::createScene());
        if (waitOpening) gbtest::seconds(0.55);
        return game();
    }

    static FillUpManage* game() {
        GameScene* h = host();
        return h ? dynamic_cast<FillUpManage*>(h->manage()) : nullptr;
    }

    // A tap at the centre of a cell.
    static void tapCell(const Cell& cell) { gbtest::tap(game()->posToposition(cell)); }

    static int playedCount(const std::string& path) {
        int n = 0;
        for (const auto& call : engine::AudioEngine::getInstance()->calls())
            if (call.op == "playEffect" && call.path == path) ++n;
        return n;
    }

    static std::string wordArt() {
        auto* art = dynamic_cast<engine::SkeletonNode*>(game()->getChildByName("tishiyu"));
        engine::TrackEntry* e = art ? art->getCurrent(0) : nullptr;
        return e ? e->getAnimationName() : "";
    }

    static std::vector<std::string> clickKeys() {
        std::vector<std::string> out;
        for (const auto& c : gbtest::journalOf("com/libTJ/DataTJManagerNative"))
            if (c.line().find("ButtonClick") != std::string::npos) out.push_back(c.line());
        return out;
    }

    // Byte `offset` of the saved record file.
    std::uint8_t savedByte(std::size_t offset) const {
        const std::string bytes = device.writable.read(GameData::kFileName);
        return offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : 0;
    }
};

}  // namespace filluptest
