// What a popup or a shared panel reaches of the screen it sits on, which lives in a folder above
// it: the play layer and the level map implement these. A popup finds its host among its parents
// with dynamic_cast, as it would find the screen itself, and calls only what is listed here.
#pragma once
#include "Classes/bubble/board/Algorithm.h"

// The play layer (play/GameLayer).
class PlayHost {
public:
    virtual void cancle_revive(BubbleNum counts) = 0;   // the revive offer was refused
    virtual void add_five_ball_and_lava() = 0;          // the revive was bought
    virtual void back_use_item_ball() = 0;              // a booster offer closed unbought
    virtual void online_geprops() = 0;                  // the online gift's last prize
    virtual void pause_game() = 0;                      // the settings panel opened

protected:
    ~PlayHost() = default;
};

// The level map (map/SelectLevel).
class MapHost {
public:
    virtual void setHieLogin() = 0;
    virtual void Show_GoldFly(int count) = 0;
    virtual void Show_heart_fly() = 0;
    virtual void setCurrLife(int lives) = 0;
    virtual void setMaxLife(int lives) = 0;
    virtual void Show_StartLevelByLevel(int level) = 0;
    virtual void showBaoLevel() = 0;
    virtual void online_geprops() = 0;

protected:
    ~MapHost() = default;
};

// The locked-level dialog (map/LockLevel), which carries the tag kTag.
class LockLevelHost {
public:
    static constexpr int kTag = 20000;
    virtual void setMagicItem() = 0;   // a potion was bought while the dialog waits

protected:
    ~LockLevelHost() = default;
};
