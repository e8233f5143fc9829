// The 8x8 puzzle's first-play guide: the pattern board, the two steps' overlay (a straight three
// onto (2, 0), then a square onto (4, 0)), the banners and the skip; its end is BlockPlay's.
// Which drops the guide accepts is the move code's (GameManage_board.cpp).
#include <algorithm>

#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/GameManage.h"
#include "Classes/plim/common/BoardPattern.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"

namespace {

constexpr const char* kPatternFile = "config/tuodong/chess.txt";
constexpr const char* kStartBanner = "animation/guide/xsyd.png";
constexpr const char* kEndBanner = "animation/guide/ydjs.png";
constexpr const char* kSkipPicture = "animation/Tongyong/ignore.png";
constexpr int kBannerZ = 20;
constexpr int kHandZ = 10;
constexpr int kSkipZ = 100;
constexpr float kHandLift = 20.f;
constexpr float kTargetY = 342.f;   // above the visible origin: the centre of row 0
const boardkit::BannerTimes kBannerTimes{0.3f, 0.2f, 0.5f, 0.3f};

// A spotlit copy of a candidate, built as the deal builds them.
BoxNode* shapeAt(int shape, float scale, bool byCentre, const engine::Vec2& at) {
    BoxNode* piece = BoxNode::create(shape, 1, "cube.png");
    if (!piece) return nullptr;
    piece->setRotate(0);
    piece->setScale(scale);
    piece->setPosition(byCentre ? piece->getCenterAnPointX(at) : at);
    return piece;
}

}  // namespace

void GameManage::guideChess() {
    const std::vector<int> values = boardkit::readPattern(kPatternFile, block::kCells);
    std::copy(values.begin(), values.end(), std::begin(cellKinds));
}

void GameManage::GameGuide() {
    // A skip or the end may come while the next step waits.
    if (!guideActive) return;
    const engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 o = director->getVisibleOrigin();
    const engine::Size v = director->getVisibleSize();
    const float row = static_cast<float>(pieceRowY);
    boardkit::GuideOverlay step;
    step.handZ = kHandZ;
    step.handStart = engine::Vec2(static_cast<float>(kSlotX), row + kHandLift);
    if (guideStep == 1) {
        step.handTarget = engine::Vec2(o.x + v.width / 2 - 114, o.y + kTargetY);
        step.spotlit = {shapeAt(9, kSlotScale, true, engine::Vec2(static_cast<float>(kSlotX), row)),
                        shapeAt(9, 1.0f, false, step.handTarget)};
    } else if (guideStep == 2) {
        step.handTarget = engine::Vec2(o.x + v.width / 2 + 38, o.y + kTargetY);
        // The square sits in slot 0 now that the first piece was placed.
        BoxNode* candidate = shapeAt(2, kSlotScale, true, engine::Vec2(static_cast<float>(kSlotX + kSlotStep), row));
        if (candidate) candidate->setPosition(candidate->getPosition() - engine::Vec2(static_cast<float>(kSlotStep), 0));
        step.spotlit = {candidate, shapeAt(2, 1.0f, false, step.handTarget)};
    } else {
        step.handTarget = engine::Vec2(o.x + v.width / 2 - 266, o.y + kTargetY);
    }
    step.textShare = 0.6f;
    step.skipPicture = kSkipPicture;
    step.skipAt = engine::Vec2(v.width * 0.25f, v.height * 0.5f);
    step.skipZ = kSkipZ;
    step.onSkip = [this] { ignoreGuide(); };
    boardkit::showGuideOverlay(step);
}

void GameManage::guideTip(int kind) {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    boardkit::showGuideBanner(this, kind == 2 ? kEndBanner : kStartBanner, kBannerZ,
                              engine::Vec2(v.width / 2, v.height / 2), kBannerTimes);
}

void GameManage::ignoreGuide() {
    if (!guideActive) return;
    boardkit::removeGuideOverlay();
    mScore = 0;
    for (int index = 0; index < block::kCells; ++index)
        if (cellKinds[index] >= 1) removeBox(block::cellOf(index));
    // The rest of the game deals as usual; a piece held now keeps its candidates.
    guideActive = false;
    if (touchState != TOUCH_BLOCKED && dragSlot <= 0) {
        for (int slot = 0; slot < 3; ++slot) {
            removeChildByTag(kSlotTag + slot);
            slotOccupied[slot] = false;
        }
        startNewRound(1);
        BoxFillJudge();
    }
    endGuide();
}
