// The lobby: the home scene of the mini-games. One button per game, placed by the downloaded
// order, the page buttons, the settings fan with the sound switch, the agreement tick, the ad
// rhythm around the games and the music pause while a rewarded video plays. Built anew on every
// return (kt::backToMain). Main thread only.
#pragma once
#include <functional>

#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"

namespace engine {
namespace ui {
class Button;
enum class TouchEventType;
}  // namespace ui
}  // namespace engine

class MainScene : public engine::Layer {
public:
    static constexpr int kTag = 1;
    static constexpr int kPopupTag = 100;
    // Ten completed free-diamond videos a day, then the lobby stops offering them.
    static constexpr int kDailyVideos = 10;

    // The candy level list opened over the lobby (tag 106). The list registers its factory; until
    // then the button logs and does nothing.
    using LevelListFactory = std::function<engine::Node*()>;
    static void setLevelListFactory(LevelListFactory factory);

    static engine::Scene* createScene();
    static MainScene* create();
    ~MainScene() override;
    bool init() override;
    void onEnter() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    virtual void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event);
    using engine::Layer::onTouchesMoved;
    virtual void onTouchesMoved(engine::Touch* touch, engine::Event* event);

    void initTG();
    void btClick(engine::Ref* sender, engine::ui::TouchEventType type);
    void btCb(int tag);
    void openGameInAd(int tag);
    void checkVideoState(float dt);
    void xinshouUpdate(float dt);
    void adSoundUpdate(float dt);
    void armFlush(float dt);
    void openDayClick();
    void ExitLayer();
    void jinliBack();
    void text(int) {}
    void menuaction(engine::Node*) {}

    // State the tests and the runner read.
    bool tickOn() const { return tickOn_; }
    bool startOpen() const { return startOpen_; }
    bool fanOpen() const { return fanOpen_; }
    engine::Node* layout() const { return getChildByName("csb"); }

protected:
    MainScene() = default;

private:
    void startGame(int tag);
    void spreadFan();
    void foldFan();
    engine::ui::Button* wire(engine::Node* parent, const char* name, int tag);

    bool tickOn_ = true;
    bool startOpen_ = true;
    engine::Node* fanNode_ = nullptr;
    engine::Node* tickMark_ = nullptr;
    engine::ui::Button* soundOnButton_ = nullptr;
    engine::ui::Button* soundOffButton_ = nullptr;
    bool fanOpen_ = false;
    int fanCount_ = 2;
};

// Leaves the game box: music off, the kit's exit hook, the end of the main loop.
void exitGame();
