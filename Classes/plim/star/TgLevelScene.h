// The candy level game: the tap-to-pop board dealt from a level's tile map and won by clearing it.
// No rounds, target, bonus, saved game or tutorial; the host (game type 7) shows the level of
// tgLevelManager and its win page. Each override below is one way this game plays differently
// from StartManage; everything else is the tap-to-pop game's. The gift cube lives in
// TgLevelScene_cube.cpp.
#pragma once
#include "Classes/plim/star/StartManage.h"

class TgLevelScene : public StartManage {
public:
    static constexpr int kGameType = 7;
    static constexpr int kWinGiftFromLevel = 4;
    static constexpr int kWinGiftChance = 33;   // r % 100 at most this opens the level-win gift

    static TgLevelScene* create();

    // ---- the host
    void Resurrection() override;

    // ---- board
    void startDrop() override;
    void handleHandle() override;
    void removeBox(const Cell& cell, int mode) override;
    void beganTip() override {}
    void dataSave(bool) override {}
    void LevelUpMotion() override {}
    void scoreMotion(int, const Cell&) override {}
    void spriteShow(const std::string&, bool) override {}
    void addLimitProp() override {}
    float cellRestScale() const override { return cellScale; }
    // One cell every 0.12 s in list order, silent; 0.8 + 0.12 n.
    float smallPeopleCollect(const CellList& cells) override;
    // Whether the last deal found no cell to play (a missing or empty map): the attempt is lost.
    bool dealtNothing() const { return dealtNothing_; }

    // ---- the gift cube (TgLevelScene_cube.cpp)
    static constexpr int kCubeZ = 20;
    void cubeGift();
    void cubeReward(int diamonds, int propIndex);
    void cubeCollect(const engine::Vec2&) {}
    // The gift the open page shows (diamonds, prop index), -1 when none is open.
    int cubeDiamonds() const { return cubeDiamonds_; }
    int cubeProp() const { return cubeProp_; }

    // The tutorial pages' twins (nothing starts this game's tutorial).
    void showGuideText(engine::Node* layout, int page) override;
    void startGuide() override;
    void setGuide2() override;
    void setGuide3() override;

protected:
    TgLevelScene() = default;

    int boomLineBase() const override { return 904; }
    float firstDealDelay() const override { return 0.f; }
    void initData() override;
    void boxEliminate(CellList group) override;
    void chessClear() override { faildJudge(); }
    void faildJudge() override;
    void onBombLaunch() override;
    void onBombLand() override {}
    void propPopSound() override {}
    void onShuffleTouch() override;
    void onShuffleStart() override {}
    void onLightningStart() override;
    void onLightningCell() override {}
    void onLightningEnd() override;
    void rainTitle() override;
    int hongbaoHandZ() const override { return 2; }
    engine::Vec2 hongbaoTipAt() const override;
    void offerClaimed() override { cubeGift(); }

private:
    void closeCube(bool claimed);

    float cellScale = 1.0f;
    bool dealtNothing_ = false;
    int cubeDiamonds_ = -1;
    int cubeProp_ = -1;
};
