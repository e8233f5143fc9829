// The 11x13 game's first-play guide (landing-hint control only): the pattern board, the two
// overlays that ask for a tap on a landing spot, the touch test that accepts the step's cells,
// the banners and the end of the guide. challengeGuide is an overlay nothing opens.
#include <string>
#include <vector>

#include "Classes/minigame/BoxLine.h"
#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/GameData.h"
#include "Classes/plim/common/BoardPattern.h"
#include "Classes/plim/common/FallGuide.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "Classes/plim/gameconfig/SceneManage.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"

namespace {

const char* const kPattern = "config/fangkuai/chess.txt";

// Returns null when BoxNode::create fails; challengeGuide tests for that before it touches the
// piece. The position is the overlay point of the piece itself, not a board cell.
BoxNode* guidePiece(int shape, int rotation, const engine::Vec2& at) {
    BoxNode* node = BoxNode::create(shape, 1, "cube.png");
    if (!node) return nullptr;
    node->setRotate(rotation);
    node->setPosition(at);
    return node;
}

// A linear search by exact column and row, which is enough for the three or four cells a guide
// step accepts.
bool among(const std::vector<SceneManage::Cell>& cells, const SceneManage::Cell& cell) {
    for (const auto& c : cells)
        if (c == cell) return true;
    return false;
}

}  // namespace

void SceneManage::guideChess() {
    // The pattern is read column by column from the bottom row up: cell (3, 2) is value 3 * 13 + 2
    // = 41. All 143 indexes are read without a length test, so readPattern has to return that many
    // values. Only chessColor is filled here; init then passes each value through board_.set and
    // adds the blocks.
    const std::vector<int> values = boardkit::readPattern(kPattern, kColumns * kRows);
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) chessColor[c][r] = values[static_cast<std::size_t>(c * kRows + r)];
}

// Builds the overlay for the current guideStep. The offsets are cell centres: x is the middle of
// column 5 and y the board's bottom edge, so a centre lies at x + (column - 5) * 58 and y + (row +
// 0.5) * 58. In step 1 the hand at (x - 116, y + 203) is therefore on cell (3, 3), and in step 2
// (x + 58, y + 87) is cell (6, 1). Both must stay among the cells that guideTouch accepts for the
// step, or the hand would point at a spot that refuses the tap.
void SceneManage::GameGuide() {
    const engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 o = director->getVisibleOrigin();
    const engine::Size v = director->getVisibleSize();
    const float x = o.x + v.width / 2;
    const float y = o.y + static_cast<float>(chessBottom);
    fall::GuideStep step;
    step.hand = true;
    switch (guideStep) {
        case 1:
            step.spotlit = {guidePiece(3, 0, {x, y + 667}), guidePiece(3, 1, {x - 116, y + 203})};
            step.handAt = engine::Vec2(x - 116, y + 203);
            break;
        case 2:
            step.spotlit = {guidePiece(2, 0, {x, y + 667}), guidePiece(2, 0, {x, y + 29})};
            step.handAt = engine::Vec2(x + 58, y + 87);
            break;
        default:
            step.handAt = engine::Vec2(x - 290, y + 29);
            break;
    }
    step.keys = {"fangkuaiguider1", "fangkuaiguider2"};
    step.textAt = o + engine::Vec2(v.width / 2, v.height / 2);
    fall::showGuide(step);
}

// Runs before the other tests of onTouchBegan, and outside the guide lets every touch through. An
// accepted tap closes the overlay and advances the step, and the same touch then goes on to pick
// up the landing hint under it.
bool SceneManage::guideTouch(const Cell& cell) {
    if (!guideMode) return true;
    // The step asks for its cells only once its overlay shows (the piece's first tick).
    if (guideDropCount < 1 || !boardkit::guideOverlay()) return false;
    // Entry 0 belongs to step 1 and entry 1 to step 2, as (column, row) pairs.
    static const std::vector<Cell> kStepCells[2] = {{{3, 2}, {3, 3}, {4, 3}}, {{5, 0}, {6, 0}, {5, 1}, {6, 1}}};
    // The range test must come first: it keeps a guideStep of 0 or 3 from indexing outside the two
    // entries.
    if (guideStep < 1 || guideStep > 2 || !among(kStepCells[guideStep - 1], cell)) return false;
    // onTouchBegan tests gameState right after this method returns true, so the state has to be
    // RUNNING by then or the accepted tap would be refused.
    gameState = RUNNING;
    boardkit::removeGuideOverlay();
    // Back to 0, so the next step accepts no tap before its own overlay is up, and Rotate waits
    // for a count of 2 again while the guide lasts.
    guideDropCount = 0;
    guideStep += 1;
    if (guideStep == 3) endGuide();
    return true;
}

void SceneManage::guideTip(int kind) {
    // Kind 1 opens the guide from LevelUpMotion and kind 2 closes it from endGuide. While
    // guideRunning is set, hongbaoClick ignores taps; endGuide clears it.
    if (kind == 1) GameData::getInstance()->guideRunning = true;
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    const std::string file = kind == 2 ? "animation/guide/ydjs.png" : "animation/guide/xsyd.png";
    if (!boardkit::showGuideBanner(this, file, 4, engine::Vec2(v.width / 2, 680), {0.15f, 0.1f, 0.4f, 0.15f}))
        engine::log("SceneManage: no guide banner %s", file.c_str());
}

void SceneManage::endGuide() {
    guideTip(2);
    guideMode = false;
    guideStep = 0;
    GameData* data = GameData::getInstance();
    data->guideRunning = false;
    // Remembered only for the landing-hint style: another style has not met this guide.
    if (controlMode == kHintControl) {
        // Both copies are marked: tetrisData goes into the save made below, and saveRecord
        // replaces tetrisData at the next dataSave(bool) of this style.
        saveRecord.guideDone = 1;
        data->tetrisData.guideDone = 1;
    }
    data->dataSave();
}

// Nothing skips this guide.
void SceneManage::ignoreGuide() {}

void SceneManage::challengeGuide() {
    GameData::getInstance()->guideRunning = true;
    const engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 o = director->getVisibleOrigin();
    const engine::Size v = director->getVisibleSize();
    const float x = o.x + v.width / 2;
    const float y = o.y + static_cast<float>(chessBottom);
    // The centre of a cell from its column and row: (3, 0) gives (x - 116, y + 29).
    auto cellAt = [&](int column, int row) {
        return engine::Vec2(x + static_cast<float>((column - 5) * kCell), y + (static_cast<float>(row) + 0.5f) * kCell);
    };
    fall::GuideStep step;
    step.spotlit.push_back(guidePiece(0, 0, {x, y + 667}));
    const struct {
        int column, row, rotation;
    } spots[] = {{3, 0, 0}, {6, 1, 0}, {9, 1, 0}, {0, 2, 1}};
    for (const auto& s : spots) {
        if (BoxNode* piece = guidePiece(0, s.rotation, cellAt(s.column, s.row))) {
            piece->setOpacity(0);
            step.spotlit.push_back(piece);
        }
        if (BoxLine* outline = BoxLine::create(0, s.rotation)) {
            outline->setPosition(cellAt(s.column, s.row));
            step.spotlit.push_back(outline);
        }
    }
    step.hand = true;
    step.handAt = engine::Vec2(x - 58, y + 87);
    step.keys = {"liujiaoguider1", "liujiaoguider2"};
    step.textAt = o + engine::Vec2(v.width / 2, v.height / 2);
    fall::showGuide(step);
}
