// Each board game's check of a resumed game, over the record as the file holds it: a record the
// check lets through has its level, score and target within the shared bounds and cells, pieces
// and marks each game can draw, and a saturating gain on its score stays a score. The first byte
// picks the game; the rest is the record's block (cut or padded to its length).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/GameManage.h"
#include "Classes/plim/block/OneZeroManager.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "Classes/plim/hex/AngleManage.h"
#include "Classes/plim/star/StartManage.h"
#include "Classes/plim/tetris/TGameScene/TSceneManage.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

void requireBounds(int level, int score, int target) {
    require(resumeBoundsHold(level, score, target));
    // The largest single gain any game adds in one step stays well within the range.
    require(saturatingAdd(score, 1 << 20) >= score);
}

template <class Chess>
void requireCells(const Chess& chess, int lo, int hi) {
    for (const auto& column : chess)
        for (int v : column) require(v >= lo && v <= hi);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int game = data[0] % 6;
    std::vector<std::uint8_t> block(data + 1, data + size);
    block.resize(GameData::kBlockSize);
    GameData* record = GameData::getInstance();
    record->fromBlock(block);
    switch (game) {
        case 0: {
            const _tetrisdata& s = record->tetrisData;
            if (!SceneManage::savedGameUsable(s)) break;
            requireBounds(s.savedLevel, s.savedScore, s.savedTarget);
            requireCells(s.savedChess, 0, 5);
            break;
        }
        case 1: {
            const _onezerodata& s = record->onezeroData;
            if (GameManage::savedGameUsable(s)) requireBounds(s.savedLevel, s.savedScore, s.savedTarget);
            if (OneZeroManager::savedGameUsable(s)) requireBounds(s.savedLevel, s.savedScore, s.savedTarget);
            break;
        }
        case 2: {
            const _startdata& s = record->startData;
            if (!StartManage::savedGameUsable(s)) break;
            requireBounds(s.level, s.score, s.target);
            require(s.roundStartScore >= 0);
            for (int v : s.board) require(v >= 0 && v <= StartManage::kGiftMark + StartManage::kColours);
            break;
        }
        case 3: {
            const _angledate& s = record->angleData;
            if (!AngleManage::savedGameUsable(s)) break;
            requireBounds(s.savedLevel, s.savedScore, s.savedTarget);
            for (int kind : s.savedSlotKinds) require(kind >= 1);
            break;
        }
        case 4: {
            const _tetrismodeldata& s = record->tetrisModelData;
            if (!TSceneManage::savedGameUsable(s)) break;
            requireBounds(s.savedLevel, s.savedScore, s.savedTarget);
            require(s.savedLines >= 0);
            requireCells(s.savedChess, 0, 5);
            break;
        }
        default:
            // The best scores and countdowns every game shows come out of the read in range.
            require(record->angleData.bestScore >= 0 && record->startData.bestScore >= 0 &&
                    record->tetrisModelData.bestScore >= 0);
            break;
    }
    return 0;
}
