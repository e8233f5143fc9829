// The page builders of the lobby and of the games' pop-ups: sign-in and reward popup, help and
// small pages, reward animations, free-diamond and gift pages, the shop and gift packs, the
// level pass, the timed game's start page and the prize wheel. One instance
// (PayScene::getInstance()).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Classes/minigame/GameData.h"
#include "platform/engine/Types.h"

namespace engine {
class Label;
class Layer;
class LayerColor;
class Node;
namespace ui {
class TextBMFont;
}
}  // namespace engine

class PayScene {
public:
    static constexpr int kPopupTag = 100;
    // The sign-in cycle: kind (RewardKind::kSignInDiamonds, 1..4 a prop) and count of days 1..7.
    static constexpr int kSignKinds[7] = {RewardKind::kSignInDiamonds, 2, 3, 1, RewardKind::kSignInDiamonds, 4,
                                          RewardKind::kSignInDiamonds};
    static constexpr int kSignCounts[7] = {10, 1, 1, 1, 20, 1, 30};
    static constexpr int kVideoDiamonds = 10;

    static PayScene* getInstance();

    // Cleared while a rewarded video is open, set again when it answers.
    static bool _adVideo;

    // Sign-in and reward popup.
    void dailyClick();
    // Mode 2: the "hb3" text tip with the number `value`; else grants (kind < 0 or count < 1 from
    // the tables at day `value`) and saves, then the congratulation popup.
    void dailyClickTip(int value, int mode, int kind, int count);
    // Shows a granted item (RewardKind::kShownDiamonds, 1..4 a prop); grants nothing. Closes itself
    // at 2.0 s.
    void getReward(int kind, int count);

    // Help, about and small pages. The lobby's free-diamond video opens one video at a time and
    // counts the finished ones in the record's lobbyVideoCount.
    void setPlayAd(bool on) { _adVideo = on; }
    bool canPlayAd() const { return _adVideo; }
    bool judgeOfVideOpen() const { return true; }
    void help();
    void helpFillUp();
    void aboutus();
    void rankRoot();
    void firstTip();
    void starPage();
    void openVideo();
    void freeDiamond();
    void openTip() {}
    void closeTip() {}

    // Shop pages and ordering. A buy button orders its page id's pay id (page ids 2..5 order pay
    // ids 1..4, every other page id itself); the kit's pay-result handler grants the goods.
    static int payIdOfPage(int pageId);
    // The default fee table's price of the pay id as "Y.FF" when the table holds it, else the
    // fallback: a page never shows a price other than the one charged.
    static std::string priceText(int payId, const std::string& fallback);
    // The channel's "giftSequence" as integers (blanks and bad entries end the list).
    static std::vector<int> giftSequence();
    void payPage1();
    void payPage2();
    void payPageTwo1();
    void payPage3();
    void payPageTwo3();
    void payPage4();
    void paysuccess(int pageId);

    // Level-pass and special gifts. The values the five cards not picked show, in card order, on
    // a pay type after a prize of d diamonds.
    static std::vector<int> levelCardValues(int payType, int prize);
    void levelReward();
    void specialGiftPage(int payId);

    // Timed tap game's start page.
    void fillupProp();

    // Prize wheel. Spins a day, and the sector a draw r (0..99) stops on: the first whose running
    // sum of weights exceeds r, else sector 0.
    static constexpr int kWheelSpinsADay = 20;
    static int wheelStopOf(int r);
    void turnTable();
    void tableCallBack(engine::Node* root);
    void menuchange();
    void tableReward(int sector);

    // Reward animations. The plain form adds the amount to the record and saves at once; the
    // pieces only show it. The label forms count a label up to the record's balance, which the
    // caller has already raised (a missing label is skipped).
    void turnAddDiamond(engine::Node* layer, int count, const engine::Vec2& target);
    void turnAddDiamond(engine::Node* layer, int count, engine::Label* label, const engine::Vec2& target);
    void turnAddDiamond(engine::Node* layer, int count, engine::ui::TextBMFont* label, const engine::Vec2& target);
    void parShow(engine::Node* layer, int zOrder, const engine::Vec2& position);
    void yanhua(engine::Node* layer);
    void fontAddMotion(engine::Label* label, int value, int steps);

    // Free-diamond and gift pages.
    void turnTip();
    void turnTipReward();
    void levelWinGift(std::function<void(float)> onDone);
    void getLevelWinReward();
    // The reward of a draw r (0..99): kind 1..4 a prop, RewardKind::kShownDiamonds; and its count.
    static void levelWinRewardOf(int r, int* kind, int* count);
    void prefFreeDiamond();
    void cubeGift();

    // A black dimmer of the visible size at the visible origin on the running scene (null when
    // there is none), at z with tag 100.
    static engine::LayerColor* addFrame(int alpha, int z, const std::string& name);

    // The wheel's highlighted sector, the sector nodes of the page last opened (null once it has
    // gone) and whether a spin is under way.
    int highlightedSector() const { return currentSector; }
    engine::Node* sectorNode(int sector) const;
    bool wheelSpinning() const { return spinning_; }

private:
    PayScene() = default;
    // ---- the level pass (PayScene_levelpass.cpp)
    void pickLevelCard(engine::LayerColor* dimmer, engine::Node* root, int picked);
    bool levelCardPickable = false;   // set by a card page, cleared by its one pick
    // ---- the wheel (PayScene_wheel.cpp)
    void wheelButtons(engine::Node* page, engine::Node* csb);
    // True while the wheel page last opened stands on the running scene (its sector nodes live).
    bool wheelOpen() const;
    int currentSector = 0;
    engine::Node* sectorNodes[8] = {};
    engine::Node* wheelPage_ = nullptr;   // not owned; compared, never followed
    bool spinning_ = false;   // from a spin's tap to its reward, its failure or a new page
    void flyDiamonds(engine::Node* layer, int count, const engine::Vec2& target, int form,
                     std::function<void(const std::string&)> show);
};
