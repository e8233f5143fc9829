// The hex puzzle's first-play guide: the pattern board, the three steps' overlay (a row of three
// onto (1, 0), a bent three onto (3, 0), an up-left three onto (8, 4)) with their lit target
// cells, the banners, the end and the skip. Which drops the guide accepts is the move code's
// (AngleManage_play.cpp).
#include "Classes/minigame/GameData.h"
#include "Classes/minigame/ktMenu.h"
#include "Classes/plim/common/BoardPattern.h"
#include "Classes/plim/common/GuideOverlay.h"
#include "Classes/plim/hex/AngleManage.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"

namespace {

constexpr const char* kPatternFile = "config/deredur/chess.txt";
constexpr const char* kStartBanner = "animation/guider/xsyd.png";
constexpr const char* kEndBanner = "animation/guider/ydjs.png";
constexpr const char* kSkipPicture = "animation/Mainpage/ignore_Z.png";
constexpr const char* kLitCell = "animation/Start2/angle_back.png";
constexpr int kBannerZ = 4;
constexpr int kHandZ = 11;
constexpr int kLitZ = 10;
constexpr int kSkipZ = 100;
constexpr float kHandLift = 40.f;
constexpr float kBannerStartShift = 45.f;
const boardkit::BannerTimes kBannerTimes{0.3f, 0.2f, 0.5f, 0.3f};

struct GuideStep {
    int type;
    AngleManage::Cell target;
    float textShare;
};
// The pieces the guide deals and the cells the move code accepts for them.
const GuideStep kSteps[3] = {{6, {1, 0}, 0.6f}, {2, {3, 0}, 0.6f}, {4, {8, 4}, 0.8f}};

}  // namespace

void AngleManage::guideChess() {
    // One value a cell, a row of nine after another: cell [q][r] is value r * 9 + q.
    const std::vector<int> values = boardkit::readPattern(kPatternFile, kSide * kSide);
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r) cellKinds[q][r] = cellValid[q][r] ? values[static_cast<std::size_t>(r * kSide + q)] : 0;
}

void AngleManage::GameGuide() {
    if (!guideActive) return;
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 slot(static_cast<float>(kSlotX), static_cast<float>(pieceRowY));
    boardkit::GuideOverlay step;
    step.handZ = kHandZ;
    step.handStart = slot + engine::Vec2(0, kHandLift);
    step.textShare = 0.6f;
    const GuideStep* s = guideStep >= 1 && guideStep <= 3 ? &kSteps[guideStep - 1] : nullptr;
    if (s) {
        step.handTarget = posToposition(s->target);
        step.textShare = s->textShare;
        if (AngleNode* piece = AngleNode::createNode(s->type)) {
            piece->setScale(kSlotScale);
            piece->setPosition(piece->getCenterAnPointX(slot));
            step.spotlit.push_back(piece);
        }
    } else {
        step.handTarget = posToposition({0, 0});
    }
    step.skipPicture = kSkipPicture;
    step.skipAt = engine::Vec2(v.width * 0.8f, v.height * 0.4f);
    step.skipZ = kSkipZ;
    step.onSkip = [this] { ignoreGuide(); };
    engine::Layer* layer = boardkit::showGuideOverlay(step);
    if (!layer || !s) return;
    // The cells the piece will fill, lit above the cover.
    for (const Cell& d : AngleNode::cellsOf(s->type)) {
        engine::Sprite* lit = engine::Sprite::create(kLitCell);
        if (!lit) continue;
        lit->setPosition(posToposition({s->target.first + d.first, s->target.second + d.second}));
        layer->addChild(lit, kLitZ);
    }
}

void AngleManage::guideTip(int kind) {
    const engine::Size v = engine::Director::getInstance()->getVisibleSize();
    const float x = v.width / 2 + (kind == 2 ? 0.f : kBannerStartShift);
    boardkit::showGuideBanner(this, kind == 2 ? kEndBanner : kStartBanner, kBannerZ, engine::Vec2(x, v.height / 2),
                              kBannerTimes);
}

void AngleManage::endGuide() {
    guideTip(2);
    guideActive = false;
    guideStep = 0;
    GameData* data = GameData::getInstance();
    // The host opens no page for one more second, while the last move settles.
    after(1.0f, [] { GameData::getInstance()->guideRunning = false; });
    data->angleData.guideDone = 1;
    data->dataSave();
    for (const char* name : {"prop1", "prop2"})
        if (auto* button = dynamic_cast<ktMenu*>(getChildByName(name))) button->setEnabledMenu(true);
}

void AngleManage::ignoreGuide() {
    if (!guideActive) return;
    boardkit::removeGuideOverlay();
    mScore = 0;
    for (int q = 0; q < kSide; ++q)
        for (int r = 0; r < kSide; ++r)
            if (cellKinds[q][r] >= 1) {
                removeChildByTag(cellIndex({q, r}));
                cellKinds[q][r] = 0;
            }
    // Deal as the game deals from now on (a held piece keeps the row as it is).
    guideActive = false;
    Rotate(1);
    endGuide();
}
