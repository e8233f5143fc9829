// The hex puzzle (host game type 3): three candidate pieces below a hexagonal board of 61 cells
// are dragged onto it; full lines in any of the three hex directions clear; every placed and
// cleared cell scores 10. Levels raise the target by 1000 and clear a random line as a bonus;
// when no candidate fits after a move the game is lost and the host may revive it. Two props (a
// refresh of the candidates and a colour lightning) and the meteor rain of the red packet work on
// the same board. The game lives in GameData's _angledate record.
//
// Cells are (q, r), r the row from the bottom, q along the row's up-left diagonal; a cell is on
// the board when |q - r| <= 4; the cell index q*9+r is also its sprite's tag. Every delayed step is
// an action on the layer (or a node of it), so a restart of the host stops them all. Each group
// of members below names the file that holds its bodies.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/minigame/BaseManage.h"
#include "Classes/minigame/GameData.h"
#include "Classes/plim/common/CandidateRow.h"
#include "Classes/plim/hex/AngleNode.h"

namespace engine {
class Event;
class Label;
class Ref;
class Touch;
class TouchListener;
namespace ui {
enum class TouchEventType;
}
}  // namespace engine

// The slots' layout (kSlotX, kSlotStep, kSlotTag, kSlotZ, kHeldLift) is the candidate row's.
class AngleManage : public BaseManage, public boardkit::CandidateRow {
public:
    using Cell = std::pair<int, int>;
    using Cells = std::vector<Cell>;

    static constexpr int kGameType = GameData::kAngle;
    static constexpr int kSide = 9;
    static constexpr float kPitchX = 69.f;
    static constexpr float kPitchY = 58.f;
    static constexpr float kSlotScale = 0.7f;
    static constexpr float kHeldScale = 1.07f;
    static constexpr int kShadowTag = 2000;
    static constexpr int kCoverTag = 3000;    // + cell index: the grey cover after a failure
    static constexpr int kCellZ = 3;
    static constexpr int kCellPoints = 10;
    static constexpr int kFirstTarget = 500;
    static constexpr int kTargetStep = 1000;
    static constexpr int kReviveCells = 6;
    static constexpr int kRainDecoys = 20;
    static constexpr int kPrices[2] = {10, 50};   // diamonds of the refresh and the lightning

    static AngleManage* create();
    static void registerType();
    bool init() override;
    ~AngleManage() override;

    // ---- what the host calls
    void start() override;
    void run() override;
    // Only marks the game paused: actions go on.
    void pause() override;
    void Resurrection() override;

    // ---- board (AngleManage_board.cpp)
    static bool onBoard(int q, int r) { return q >= 0 && q < kSide && r >= 0 && r < kSide && (q - r <= 4 && r - q <= 4); }
    static int cellIndex(const Cell& c) { return c.first * kSide + c.second; }
    engine::Vec2 posToposition(const Cell& cell) const;
    Cell positionTopos(const engine::Vec2& p) const;
    void initChess();
    void firstSet(int n);
    // Index q*9+r in the low 16 bits, the colour above; -1 when the name is no board cell and colour.
    static int analyzeName(const std::string& name);
    void removeBox(const Cell& cell);

    // ---- play (AngleManage_play.cpp)
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void endTouch();
    void showTipBox(AngleNode* node);
    void removeTipBox();
    Cells getFillBlack(AngleNode* node, const engine::Vec2& position) const;
    Cells fitAt(int type, const Cell& anchor) const;
    bool BoxJudge(AngleNode* node) const;
    bool fitsAnywhere(int type) const;
    void BoxFillJudge();
    bool chessFailedJudge() const;
    void chessFill(int type, const Cells& cells);
    bool chessCheck();
    // Full lines: up-left lines q, rows r, up-right lines c = q - r (ascending).
    void fullLines(std::vector<int>& qs, std::vector<int>& rs, std::vector<int>& cs) const;
    void eliminateAnimation(const std::vector<int>& qs, const std::vector<int>& rs, const std::vector<int>& cs);

    // ---- rounds (AngleManage_rounds.cpp)
    void initData();
    void startNewRound(int mode);
    using BaseManage::Rotate;
    void Rotate(int mode);
    bool faildJudge();
    bool levelUp();
    Cells getLevelUpBox() const;
    void LevelUpEliminate();
    void LevelUpMotion();
    int getTargetScoreByRound(int round) const;
    void gameFaild();
    void dataSave(bool keep);
    // A saved record this game can resume: kinds and slot types in range, level at least 1.
    static bool savedGameUsable(const _angledate& saved);

    // ---- props (AngleManage_props.cpp)
    void initProps();
    void propTap(int i);
    void propMotion(int n);
    void useProp2(const Cell& cell);
    void propNumShow(int i, int delta);

    // ---- meteor rain and free-diamond page (AngleManage_rain.cpp)
    void startRain();
    void prefFreeDiamond();

    // ---- first-play guide (AngleManage_guide.cpp)
    void guideChess();
    void GameGuide();
    void guideTip(int kind);
    void endGuide();
    void ignoreGuide();

    // ---- red packet (AngleManage_hongbao.cpp)
    // Reward codes of the packet page's draw: 2..8 diamonds, the meteor rain, one of either prop.
    static constexpr int kRewardRain = 50;
    static constexpr int kRewardProp1 = 53;
    static constexpr int kRewardProp2 = 54;
    void initHongbao();
    void hongbaoFlush(float dt);
    void hongbaoClick();
    void hongbaoPage();
    void buttonClick(engine::Ref* sender, engine::ui::TouchEventType type);
    void hongbaoReward();
    // The code of the packet numbered packetCount (1 = the first ever), drawn through the one
    // random source.
    static int drawHongbaoReward(int packetCount);
    bool hongbaoPageReady() const { return hongbaoReady; }

    // ---- effects (AngleManage_effects.cpp)
    // The clear bursts' colours, by cell value / 2.
    static const engine::Color4F hexClearColors[9];
    void spriteShow(const std::string& picture);
    void addParticle(int q, int r, int value, int kind);
    void scoreMotion(int points, const Cell& cell);

    // ---- read by the host, the other parts and tests
    AngleNode* slotPiece(int slot) const;
    engine::Vec2 slotPoint(int slot) const;
    bool slotFull(int slot) const { return slot >= 0 && slot < 3 && slotOccupied[slot]; }
    int kindAt(int q, int r) const { return (q >= 0 && q < kSide && r >= 0 && r < kSide) ? cellKinds[q][r] : 0; }
    int filledCount() const;
    bool validAt(int q, int r) const { return q >= 0 && q < kSide && r >= 0 && r < kSide && cellValid[q][r]; }
    int heldSlot() const { return dragSlot; }
    Cell previewCell() const { return tipCell; }
    int baseY() const { return boardBaseY; }
    int candidateRowY() const { return pieceRowY; }
    int propArmed() const { return armedProp; }
    bool inputEnabled() const { return touchEnabled; }
    bool isGuideActive() const { return guideActive; }
    int currentGuideStep() const { return guideStep; }
    static int soundCounterValue() { return soundCounter; }

protected:
    AngleManage() = default;

private:
    void addCellSprite(const Cell& cell, int value);
    void dealInto(int slot, int type);
    bool anyNormal() const;
    void landPiece(int slot, int type, const Cells& cells);
    void afterMove();
    void removePicked(const Cells& picked);
    void after(float seconds, std::function<void()> step);
    void disarm();
    void charge(int i);
    bool canPay(int i) const;
    void strike(const Cell& cell);
    void laser(const Cell& from, const Cell& to);
    void lightningEnd();
    void launchMeteor(const Cell& cell, bool hits, const engine::Vec2& from);
    void rainFinish(const Cells& targets);
    void grantHongbao(int code);

    bool restoring = false;
    _angledate savedGame;
    bool cellValid[kSide][kSide] = {};
    int cellKinds[kSide][kSide] = {};
    bool slotOccupied[3] = {};
    bool guideActive = false;
    int dragSlot = 0;
    Cell tipCell{-1, -1};
    int armedProp = 0;
    int pieceRowY = 0;
    int propSoundId = 0;
    bool hongbaoReady = false;
    engine::Label* propCountLabels[2] = {};
    engine::Label* hongbaoTipLabel = nullptr;
    bool touchEnabled = false;
    int guideStep = 0;
    int boardBaseY = 0;
    int resumedLevel = 0;   // the level a resumed game started on (no reward on its banner)

    // Numbers the revive, level-up and rain sounds; one for the whole program.
    static int soundCounter;
    engine::TouchListener* listener_ = nullptr;
};
