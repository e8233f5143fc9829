// The bubble shooter's player data: lives, gold, boosters, props, potions, level progress and
// gates, sign-in, online gifts, offers, Java switches, the transient values the scenes hand to one
// another, the three CSV tables, and the shared popup animations. Main thread only.
#pragma once
#include <cstdint>
#include <ctime>
#include <map>
#include <string>

#include "Classes/bubble/data/CSVTable.h"
#include "platform/engine/Ref.h"

namespace engine {
class Node;
}

class BubbleStart {
public:
    static void appStart();
    static void appEnd();
};

class BubbleDataManager : public engine::Ref {
public:
    static constexpr int kDefaultMaxLife = 5;
    static constexpr int kLifeRecoverSeconds = 1800;
    static constexpr int kLevelCap = 250;
    static constexpr int kGateLevels[10] = {1311, 3911, 6111, 7911, 10011, 11311, 13411, 15211, 17211, 18611};

    static BubbleDataManager* createInstance();
    static BubbleDataManager* getInstance();
    static void deleteInstance();

    static long getCurrentTime();
    static std::tm localTime(long t);
    static int localDay(long t);
    static int getLifeRecoverTime() { return kLifeRecoverSeconds; }
    static int GetFestivalId(long t);

    // Lives, gold, stocks and unlocks
    int getMaxLife();
    void setMaxLife(int n);
    int getLife();
    void setLife(int n);
    void decLife();
    long getLastLifeTime();
    void setLastTime(long t);
    bool getIsStart();
    void setStartGame(bool b);
    bool getOneStart();
    int getGold();
    void setGold(int n);
    int getRainBowBallNum();
    void setRainBowBallNum(int n);
    int getFireBallNum();
    void setFireBallNum(int n);
    int getMagicBallNum();
    void setMagicBallNum(int n);
    int getItemNumByTag(int tag);
    bool isWinLockRain();
    void setWinLockRain(bool b);
    bool isWinLockFire();
    void setWinLockFire(bool b);
    bool isWinLockMagic();
    void setWinLockMagic(bool b);
    // True when the booster of the tag is unlocked.
    bool getItemIsLockByTag(int tag);
    int getLavaNum();
    void setLavaNum(int n);
    int getTenBallNum();
    void setTenBallNum(int n);
    int getSpriteNum();
    void setSpriteNum(int n);
    bool isLockAdd();
    void setLockAdd(bool b);
    bool isLockLava();
    void setLockLava(bool b);
    bool isLockSprite();
    void setLockSprite(bool b);
    int getReviveNum();
    void setReviveNum(int n);

    // Potions
    int getMagic1();
    void setMagic1(int n);
    int getMagic2();
    void setMagic2(int n);
    int getMagic3();
    void setMagic3(int n);
    int getItemMagic();
    void setItemMagic(int n);
    int getMagicState();
    void setMagicState(int n);
    long getStartMagic();
    void setStartMagic(long t);
    unsigned int getRedNum();
    void setRedNum(unsigned int n);
    unsigned int getYellowNum();
    void setYellowNum(unsigned int n);
    unsigned int getBlueNum();
    void setBlueNum(unsigned int n);
    bool isLockMagic();
    void setLockMagic(bool b);
    bool isShowMagic();
    void setShowMagic(bool b);

    // Level progress and gates
    int getLevelLock();
    void setLevelLock(int n);
    void levelUnlock();
    int getShowMapLevel();
    void setShowMapLevel(int n);
    int getHasShowLevel();
    void setHasShowLevel(int n);
    int getLevelStar(int level);
    void setLevelStar(int level, int n);
    int getLevelScore(int level);
    void setLevelScore(int level, int n);
    // The unsigned forms reach the same keys as the int ones.
    int getLevelStar(unsigned int level);
    void setLevelStar(unsigned int level, unsigned int n);
    int getLevelScore(unsigned int level);
    void setLevelScore(unsigned int level, unsigned int n);
    bool getIsLucky(int level);
    void setIsLucky(int level, bool b);
    bool isGetLevelReward(int level);
    void setGetLevelReward(bool b, int level);
    int getFlag();
    bool getLockFlag(int i);
    void setLockFlag(int i);
    void clearLockFlag(int i);
    void setFlag();
    int getShowFlag();
    bool getLockShowFlag(int i);
    void setLockShowFlag(int i);
    void clearLockShowFlag(int i);
    void setShowFlag();
    long getLockTime();
    void starLockTime(long t);

    // Sign-in, online gift, limited offers, tasks, free gift
    int getDailyReward();
    void setDailyReward();
    bool getDailyRewardFlag(int i);
    void setDailyRewardFlag(int i);
    void clearDailyRewardFlag(int i);
    void clearDailyFlag();
    int getDailyDay();
    void setDailyDay(int n);
    long getDailyRewardTime();
    void setDailyRewardTime(long t);
    int GetRailyRewardState();
    void SetRailyRewardState(int n);
    bool isStartDaily();
    void setStartDaily(bool b);
    int getOnLine();
    bool getOnLineFlag(int i);
    void setOnLineFlag(int i);
    void clearOnLineFlag(int i);
    void setOnLine();
    int GetRewardItem();
    void SetRewardItem(int n);
    float getItemTime() const { return onlineCountdown; }
    void setItemTime(float s) { onlineCountdown = s; }
    float GetOnlineTime();
    void setOnlineTime(float s);
    float GetRewardItemTime();
    void setRewardItemTime(float s);
    int getLimiteType();
    void setLimiteType(int n);
    int GetLimitState();
    void SetLimitState(int n);
    long getLimitTime();
    void setLimitTime(long t);
    bool isExitLimit();
    void setExitLimit(bool b);
    void addLimitPackge() { ++limitPackCount; }
    int getLimitPackge() const { return limitPackCount; }
    int GetTaksState();
    void SetTaksState(int n);
    int GetTaksNum();
    void SetTaksNum(int n);
    long getTaksTime();
    void setTaksTime(long t);
    bool isExitTaks();
    void setExitTaks(bool b);
    bool getShowFree() const { return freeGiftShown; }
    void setShowFree(bool b);
    float getFreeTime() const { return freeGiftCountdown; }
    void setFreeTime(float s) { freeGiftCountdown = s; }

    // Switches and flags set elsewhere
    bool getVoiceFlag();
    void setVoiceFlag(bool b);
    bool getEffectFlag();
    void setEffectFlag(bool b);
    bool isFirstLogin();
    void setFirstLogin(bool b);
    bool getIsShowWard();
    void setIsShowWard(bool b);
    bool getIsShowWeixin();
    void setIsShowWeixin(bool b);

    // Transient values the scenes hand to one another
    bool setCurrLevel(int n) { currLevel = n; return true; }
    int getCurrLevel() const { return currLevel; }
    // True from the play scene's entry until the map takes over again.
    bool isInGame() const { return inGame; }
    void setInGame(bool b) { inGame = b; }
    bool isLoadingDone() const { return loadingDone; }
    void setLoadingDone(bool b) { loadingDone = b; }
    // The rules of the level being played: its mode and how many colours it deals.
    void setLevelRules(int colours, int mode) { colourCount = colours; levelMode = mode; }
    int getLevelMode() const { return levelMode; }
    int getColourCount() const { return colourCount; }
    // One rule alone, for set-ups that need no level loaded.
    void setLevelMode(int mode) { levelMode = mode; }
    void setColourCount(int n) { colourCount = n; }
    int getGoldPackIndex() const { return goldPackIndex; }
    void setGoldPackIndex(int n) { goldPackIndex = n; }
    // What the start popup chose for the play scene: the level, the potion and the three props.
    void choosePlay(int level, int potion, bool prop1, bool prop2, bool prop3) {
        playLevel = level;
        playPotion = potion;
        preProp1 = prop1;
        preProp2 = prop2;
        preProp3 = prop3;
    }
    int getPlayLevel() const { return playLevel; }
    int getPlayPotion() const { return playPotion; }
    bool getPreProp1() const { return preProp1; }
    bool getPreProp2() const { return preProp2; }
    bool getPreProp3() const { return preProp3; }
    // The level the map scrolls to on its next build; the map consumes it.
    int getReturnLevel() const { return returnLevel; }
    void setReturnLevel(int n) { returnLevel = n; }
    int takeReturnLevel() {
        const int n = returnLevel;
        returnLevel = 0;
        return n;
    }
    void setbubbleposPY(int n) { bubbleposPY = n; }
    int getbubbleposPY() const { return bubbleposPY; }
    void setLinemove(int n) { linemove = n; }
    int getLinemove() const { return linemove; }
    void setShowStart(bool b) { showStart = b; }
    bool getShowStart() const { return showStart; }
    void setWinWond(int n) { winWond = n; }
    int getWinWond() const { return winWond; }
    void setStartAction(bool b) { startAction = b; }
    bool getStartAction() const { return startAction; }
    // A popup holds the popup-open flag from its entry until it leaves the stage: a hold with an
    // owner ends when the owner is off stage, so one popup's close cannot clear another's hold.
    void setShow_Win(bool on, engine::Node* owner = nullptr);
    bool getShow_Win();

    // Tables
    void Readm_propslist(int level);
    CSVTable getm_propslist() const { return levelTable; }
    void ReadButtonList();
    CSVTable getButtonList() const { return mapButtonTable; }
    void ReadArmatureList();
    CSVTable getArmatureList() const { return mapDecorTable; }

    // Shared popup animations (the layer argument is not used)
    void customAnimationLayer(engine::Node* node);
    void customAnimationPlay4(engine::Node* layer, engine::Node* node);
    void customAnimationPlay5(engine::Node* layer, engine::Node* node);
    void customAnimationPlay6(engine::Node* layer, engine::Node* node, float sx, float sy);
    void customAnimationIcon(engine::Node* layer, engine::Node* node);
    void Ddley_custim(engine::Node* node);
    // The tag of the pulse of customAnimationPlay4, so a second call replaces the first.
    static constexpr int kPulseActionTag = 0x4b504c34;

private:
    // Transient members, reached through the accessors above
    int currLevel = 0;
    bool inGame = false;
    bool loadingDone = false;
    int levelMode = 0;
    int colourCount = 3;
    int bubbleposPY = 0;
    int goldPackIndex = 0;
    int playLevel = 0;
    int playPotion = 0;
    bool preProp1 = false;
    bool preProp2 = false;
    bool preProp3 = false;
    int returnLevel = 0;
    int mapStarTotal = 0;
    float freeGiftCountdown = 0;
    int limitPackCount = 0;
    int linemove = 0;
    bool showStart = false;
    int winWond = 0;
    bool startAction = false;

    BubbleDataManager();
    ~BubbleDataManager() override;
    void pruneHolds();

    int highestLevel = 1;
    std::uint32_t gateOpenBits = 0;
    std::uint32_t gateShownBits = 0;
    std::uint32_t signInBits = 0;
    std::uint32_t onlineGiftBits = 0;
    float onlineCountdown = 0;
    int limitOfferType = 1;
    bool freeGiftShown = false;

    bool anonymousHold_ = false;
    std::map<engine::Node*, bool> holds_;   // retained while held; true once seen on stage

    CSVTable levelTable;
    CSVTable mapButtonTable;
    CSVTable mapDecorTable;
};
