// The bubble shooter's start screen: the start layout with three looping skeletons, the one-time
// loading of the shared art, frame animations, armature files, tables and sound effects (once per
// process) with its progress bar, then the pulsing start button that opens the level map. Beside
// it the about dialog and a white logo screen. Main thread only.
#pragma once
#include <string>

#include "Classes/bubble/data/CSVTable.h"
#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Armature;
enum class MovementEventType;
namespace ui {
class Button;
class LoadingBar;
}  // namespace ui
}  // namespace engine

class StartLayer : public engine::Layer {
public:
    // Loading the map once at this armature file warms the caches the map needs.
    static constexpr int kWarmUpLoad = 25;

    static engine::Scene* scene();
    static StartLayer* create();
    ~StartLayer() override;

    bool init() override;
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event);

    void init_loding();
    void init_loding(engine::Node* node);
    void deley_init(engine::Node* node);
    void lodibg_delay(engine::Node* node);
    void loading();
    void create_animation(const std::string& prefix, const std::string& sheet, const std::string& name,
                          const std::string& delay, const std::string& count);
    void loadedCallBack(float dt);
    void deley_loading(engine::Node* node);
    void deley(engine::Node* node);
    void lodibg_otherthing(engine::Node* node);
    void updateOnLine(float dt);
    void touchButtonStart(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonMoreGame(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonAbout(engine::Ref* sender, engine::ui::TouchEventType type);
    void Close_cloud();

    // Kept for the layout's other animations; nothing binds them.
    void Enter_next_scene(engine::Node* node);
    void delay_logo(engine::Node* node);
    void delay_can_jump(engine::Node* node);
    void Deley_dou(engine::Node* node);
    void animationEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& movement);

    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    engine::ui::Widget* layoutRoot = nullptr;      // "UI_Layout/Main_1.json"
    engine::ui::Button* startButton = nullptr;     // "Button_start"
    engine::ui::LoadingBar* progressBar = nullptr; // "ProgressBar_8"
    engine::ui::Widget* barBackground = nullptr;   // "Image_BarBg"
    int onlineTicks = 0;
    CSVTable animationRows;                        // "animation.csv"
    CSVTable effectRows;                           // "gameEffect.csv"
    int nextRow = 0;                               // animation rows first, then effect rows
    int effectTotal = 0;
    int effectsLoaded = 0;
    bool animationFinished = false;

protected:
    StartLayer() = default;

private:
    void startPulse();
    void showStartButton();
    bool leaving_ = false;
};

class ABOUTLayer : public engine::Layer {
public:
    static engine::Scene* scene();
    static ABOUTLayer* create();
    bool init() override;
    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);

protected:
    ABOUTLayer() = default;
};

class LoadingLayer : public engine::Layer {
public:
    static engine::Scene* scene();
    static LoadingLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void delay_logo(engine::Node* node);
    void delay_can_jump(engine::Node* node);

protected:
    LoadingLayer() = default;
};
