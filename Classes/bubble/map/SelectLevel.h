// The bubble shooter's level map: one layer in a scene of its own holding the top panel (lives,
// their countdown, gold, two video buttons), the scrolling map pages with a button per unlocked
// level, the level marker, the gate jars and the page decorations, and the side buttons that open
// the reward popups. Every way to the map builds a new one. Main thread only.
//
// One class over several files: SelectLevel.cpp (build and life cycle), SelectLevel_buttons.cpp
// (level buttons, marker, gates, arrival), SelectLevel_decor.cpp (page decorations),
// SelectLevel_timers.cpp (lives, gold, online gift, gate timer, video buttons),
// SelectLevel_effects.cpp (coins, heart, stars), SelectLevel_popups.cpp (daily roll-over and the
// side-button handlers).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/bubble/data/CSVTable.h"
#include "Classes/bubble/ui/ScreenHosts.h"
#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Armature;
class Scene;
class Sprite;
enum class MovementEventType;
namespace ui {
class Button;
class ImageView;
class ScrollView;
class TextAtlas;
class TextBMFont;
}  // namespace ui
}  // namespace engine

class SelectLevel : public engine::Layer, public MapHost {
public:
    // Map geometry in design units.
    static constexpr float kInnerWidth = 720;
    static constexpr float kInnerHeight = 10400;
    static constexpr float kPageHeight = 1280;
    // Node tags in the scroll view.
    static constexpr int kButtonTagBase = 10;       // level n: n + 10
    static constexpr int kJarTagBase = 5000;        // gate k (1..10): 5000 + k - 1
    static constexpr int kMarkerTag = 10090;
    static constexpr int kDecorTagBase = 330000;    // page w (0..6), row j: 330000 + w * 100 + j
    static constexpr int kDecorPages = 7;
    static constexpr int kDecorRowsPerPage = 100;
    static constexpr int kCurrentOffset = -8888;    // InitAnimation: take the current scroll offset
    static constexpr int kBuildAround = 30;         // buttons built at once on each side of the focus
    static constexpr float kBuildStep = 0.02f;

    static engine::Scene* scene();
    static SelectLevel* create();
    // The loading screen's map, built once to warm the caches and discarded at once: it runs no
    // daily roll-over, which the first map the player sees must run.
    static SelectLevel* createWarmUp();
    bool isWarmUp() const { return warmUp_; }
    ~SelectLevel() override;

    void onEnter() override;
    void onExit() override;
    bool init() override;
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event);

    // ---- build and life cycle
    void SelectLevelInit();
    void SelectLevelInit(engine::Node* node);
    // Makes the positions of the node's subtree relative to their parents' lower-left corners.
    void adjustLayoutPostion(engine::Node* node);

    // ---- level buttons, marker, gates
    void LockGuan();
    void initLevelBt(int focusLevel);
    void init_one_bt(int index);
    void init_bt_second(engine::Node* node);
    void init_bt_third(engine::Node* node);
    void touchButtonStartLevel(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonLockLevel(engine::Ref* sender, engine::ui::TouchEventType type);
    void Show_StartLevelByLevel(int level) override;
    void showBaoLevel() override;
    void Show_lock(engine::Node* node);
    void showGuanZi(int gateIndex, int kind);
    void delete_cloud(engine::Node* node);
    void updateMoveNv();
    void updateButton();
    // Arrival on the current level: the button becomes playable and the shown level is saved.
    void showButton();

    // ---- decorations
    void InitAnimation(int offset);

    // ---- timers
    void initTime();
    void updateLife(float dt);
    void updateGold(float dt);
    void videoUpdate(float dt);

    // ---- daily roll-over, side buttons and entry points for the popups
    void Show_Popups();
    void Show_weixin(engine::Node* node);
    void setHieLogin() override;
    void online_geprops() override;
    void online_geprops(engine::Node* node);
    void Button_Click_on(engine::Node* node);
    void Button_Click_off(engine::Node* node);
    void Deley_repeat(engine::Node* node);
    void touchButtonFirstCharge(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonMagicSchoolLevel(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonPetsShop(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonLogIn(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonLevelReward(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonLevelLimit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonAddLife(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonTenAddLife(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonAddGold(engine::Ref* sender, engine::ui::TouchEventType type);

    // ---- reward effects
    void Show_GoldFly(int count) override;
    void Fly_one_gold(engine::Node* node);
    void collect_light(engine::Node* node);
    void delete_self(engine::Node* node);
    void Show_heart_fly() override;
    void animationEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& movement);
    // The life count the map shows (the lives display reads it).
    void setCurrLife(int lives) override;
    void setMaxLife(int lives) override { maxLife_ = lives; }
    void addStar(int stars, const engine::Vec2& position);
    void BOOM(engine::Node* node);
    void gold_end(engine::Armature* armature, engine::MovementEventType type, const std::string& movement);

    // ---- what the tests read (widgets are owned by the scene graph)
    const std::vector<std::pair<int, int>>& decorations() const { return decorations_; }
    const std::vector<CSVTable>& decorRowsByPage() const { return decorRowsByPage_; }
    engine::ui::ScrollView* scrollView() const { return scrollView_; }
    const std::vector<engine::ui::Button*>& levelButtons() const { return levelButtons_; }
    engine::ui::Widget* fullMark() const { return fullMark_; }
    engine::ui::TextAtlas* minuteLabel() const { return minuteLabel_; }
    engine::ui::TextAtlas* secondLabel() const { return secondLabel_; }
    engine::ui::Widget* colon() const { return colon_; }
    engine::ui::Button* addLifeButton() const { return addLifeButton_; }
    engine::ui::TextAtlas* lifeLabel() const { return lifeLabel_; }
    engine::ui::Widget* goldIcon() const { return goldIcon_; }
    engine::ui::Button* addGoldButton() const { return addGoldButton_; }
    engine::ui::TextBMFont* goldLabel() const { return goldLabel_; }
    int currentLevel() const { return currentLevel_; }
    engine::ui::Button* limitButton() const { return limitButton_; }
    int maxLife() const { return maxLife_; }
    engine::ui::Widget* layoutRoot() const { return layoutRoot_; }
    engine::ui::Widget* limitMark() const { return limitMark_; }
    engine::ui::Widget* loginMark() const { return loginMark_; }
    engine::ui::ImageView* wheelIcon() const { return wheelIcon_; }
    int shownLife() const { return shownLife_; }
    int coinCount() const { return coinCount_; }
    float coinStartX() const { return coinStartX_; }
    float coinStartY() const { return coinStartY_; }
    std::int64_t gateTimerStart() const { return gateTimerStart_; }   // 0: no gate timer
    // Set-ups for the tests: the next decoration build loads its page afresh; no reward coin
    // has flown yet.
    void forgetLoadedDecor() { loadedDecorPage_ = -100; }
    void resetCoinCount() { coinCount_ = 0; }

protected:
    SelectLevel() = default;

private:
    // ---- the steps of SelectLevelInit, in their order (SelectLevel.cpp)
    void bindTouch(engine::ui::Widget* w, void (SelectLevel::*handler)(engine::Ref*, engine::ui::TouchEventType));
    void buildSideButtons();
    void buildTopBar(engine::Node* panelTop);
    void startSideMarks();
    void buildMapPages();
    void sortDecorRows();
    void focusOnLevel();
    void startTimersAndKeys();
    void showLifeCount(engine::Node* panelTop);
    void faceMarkerToNextLevel();
    void addHomeButton();

    // ---- state, in the order the map builds it (widgets are owned by the scene graph)
    std::vector<std::pair<int, int>> decorations_;         // (tag, page - 1) now in the scroll view
    std::vector<CSVTable> decorRowsByPage_;                // rows of "env.csv", pages 1..7
    int loadedDecorPage_ = -1;
    int lowerBuildIndex_ = 0;
    int upperBuildIndex_ = 0;
    CSVTable levelRows_;                                   // rows of "CSV/LevelMapData.csv"
    engine::Size visibleSize_;
    engine::ui::ScrollView* scrollView_ = nullptr;
    std::vector<engine::ui::Button*> levelButtons_;        // level n at n - 1; L + 1 entries
    engine::ui::Widget* fullMark_ = nullptr;               // "Full"
    engine::ui::TextAtlas* minuteLabel_ = nullptr;         // "AtlasLabel_minute"
    engine::ui::TextAtlas* secondLabel_ = nullptr;         // "AtlasLabel_Sec"
    engine::ui::Widget* colon_ = nullptr;                  // "Colon"
    engine::ui::Button* addLifeButton_ = nullptr;          // "adLife_Button"
    engine::ui::TextAtlas* lifeLabel_ = nullptr;           // "AtlasLabel_Life_num"
    engine::ui::Widget* lifeIcon_ = nullptr;               // "Life"
    engine::ui::Widget* goldIcon_ = nullptr;               // "Image_64"
    engine::ui::Button* addGoldButton_ = nullptr;          // "addGold_Button"
    engine::ui::TextBMFont* goldLabel_ = nullptr;          // "BitmapLabel_62"
    int shownGold_ = 0;
    int currentLevel_ = 0;                                 // L
    int shownLevel_ = 0;                                   // S
    std::int64_t lifeStamp_ = 0;
    engine::ui::Button* limitButton_ = nullptr;            // "Button_Limit"
    engine::ui::TextBMFont* limitCountdown_ = nullptr;     // "CountDown_Limit"
    int onlineTicks_ = 0;
    // The maximum of lives the map shows; the ten-lives offer writes the new maximum here.
    int maxLife_ = 0;
    engine::ui::Widget* layoutRoot_ = nullptr;             // "UI_Layout/MapLevel_1.json"
    engine::ui::Widget* limitMark_ = nullptr;              // "Image_limit"
    engine::ui::Widget* loginMark_ = nullptr;              // "Image_level_Login"
    engine::ui::Widget* rewardMark_ = nullptr;             // "Image_level_rewad"
    engine::ui::ImageView* wheelIcon_ = nullptr;           // prize-wheel icon
    int shownLife_ = 0;
    std::int64_t gateTimerStart_ = 0;                      // 0: no gate timer
    int coinCount_ = 0;
    float coinStartX_ = 0;
    float coinStartY_ = 0;
    engine::Size buttonCell_;

    engine::ui::Button* placeholder_ = nullptr;            // stands for buttons not built yet
    bool warmUp_ = false;
    // Expires with the map: a video that pays out later finds no label to update.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    // The scroll view's content height set by the build (the scroll percent is taken from it).
    float contentHeight_ = 0;
};
