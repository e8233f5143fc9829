// The second 8x8 puzzle's first-play guide: the pattern board, the three steps' overlay (each
// candidate in turn onto its cell) and the banners in the board's clip; its end is BlockPlay's.
// It has no skip.
// Which drops the guide accepts is the move code's (OneZeroManager.cpp).
#include <algorithm>

#include "Classes/minigame/BoxNode.h"
#include "Classes/minigame/GameData.h"
#include "Classes/plim/block/OneZeroManager.h"
#include "Classes/plim/common/BoardPattern.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "platform/engine/Director.h"
#include "platform/engine/effects/Drawing.h"

namespace {

constexpr const char* kPatternFile = "config/onezero/chess.txt";
constexpr const char* kStartBanner = "animation/guider/xsyd.png";
constexpr const char* kEndBanner = "animation/guider/ydjs.png";
constexpr int kBannerZ = 4;
constexpr int kHandZ = 10;
constexpr float kHandLift = 20.f;
const boardkit::BannerTimes kBannerTimes{0.3f, 0.2f, 0.5f, 0.3f};

struct GuideStep {
    int kind;             // entry of the kind table
    engine::Vec2 target;  // above the visible origin and half the width
};
const GuideStep kSteps[3] = {{1, {-114, 478}}, {2, {-190, 554}}, {7, {-266, 402}}};   // cells (2, 1), (1, 2), (0, 0)

}  // namespace

void OneZeroManager::guideChess() {
    const std::vector<int> values = boardkit::readPattern(kPatternFile, block::kCells);
    std::copy(values.begin(), values.end(), std::begin(cellKinds));
}

void OneZeroManager::GameGuide() {
    if (!guideActive || guideStep < 1 || guideStep > 3) return;
    const engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 o = director->getVisibleOrigin();
    const engine::Size v = director->getVisibleSize();
    const GuideStep& s = kSteps[guideStep - 1];
    const NodeType kind = nodeTypes.at(static_cast<std::size_t>(s.kind));
    // The spotlit candidate is the one in slot step - 1.
    const engine::Vec2 slot(static_cast<float>(kSlotStep * guideStep - (kSlotStep - kSlotX)), static_cast<float>(pieceRowY));
    auto shape = [&kind](float scale) {
        BoxNode* piece = BoxNode::create(kind.shape, 1, "cube.png");
        if (piece) {
            piece->setRotate(kind.rotation);
            piece->setScale(scale);
        }
        return piece;
    };
    boardkit::GuideOverlay step;
    step.handZ = kHandZ;
    step.handStart = slot + engine::Vec2(0, kHandLift);
    step.handTarget = engine::Vec2(o.x + v.width / 2 + s.target.x, o.y + s.target.y);
    BoxNode* candidate = shape(kSlotScale);
    if (candidate) candidate->setPosition(candidate->getCenterAnPointX(slot));
    BoxNode* onBoard = shape(1.0f);
    if (onBoard) onBoard->setPosition(step.handTarget);
    step.spotlit = {candidate, onBoard};
    step.textShare = 0.6f;
    boardkit::showGuideOverlay(step);
}

void OneZeroManager::guideTip(int kind) {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    const float y = 780.f - 100.f * static_cast<float>(kind);
    boardkit::showGuideBanner(boardClip, kind == 2 ? kEndBanner : kStartBanner, kBannerZ, engine::Vec2(v.width / 2, y),
                              kBannerTimes);
}

