// The 10x20 falling-block game's own scene: the background layout with its six buttons, the game
// layer TSceneManage as child "manage", the level, target, rolling score and next-piece displays
// polled every frame, the pause page with its watchdog, the best score on ranking board 101, and
// the fail and settle pages (TMainLayer_pages.cpp). The layer is the scene's child "mainlayer".
#pragma once
#include <string>

#include "Classes/rank/RankScene.h"
#include "platform/engine/Scene.h"

namespace engine {
class Event;
class Label;
class ProgressTimer;
namespace ui {
class TextAtlas;
enum class TouchEventType;
}  // namespace ui
}  // namespace engine
class BoxNode;
class TSceneManage;

class TMainLayer : public engine::Layer {
public:
    static constexpr int kTag = 99;
    static constexpr int kPageTag = 100;
    static constexpr int kBoard = rankboard::kTetris;
    static constexpr int kRevivePrice = 10;
    static constexpr int kReviveClickKey = 20;   // "challenge_relive"
    static constexpr int kCountdownSeconds = 20;

    static engine::Scene* createScene();
    static TMainLayer* create();
    // The game list's type 5 opens this scene (done once at load; tests that clear the host's
    // factories call it again).
    static void registerScene();
    bool init() override;
    ~TMainLayer() override;

    void MenuFunc();
    // The child "manage" when it is the game layer; null otherwise.
    TSceneManage* getGameLayer() const;
    void dataUpdate(float dt);
    void pauseupdate(float dt);
    void scoreChange(int from, int to);
    void PausePage();
    void recordStartHighScore();
    void onKeyReleased(int key, engine::Event* event);

    // ---- fail and settle pages (TMainLayer_pages.cpp)
    void FaildPage();
    void leftTimeUpdate(float dt);
    void toSettle();
    void settlePage();
    void zimFaildPage();
    void zimFaildCb(engine::Ref* sender, engine::ui::TouchEventType type);
    void menuMotion(engine::Node* node);

    // ---- read by tests
    int shown(int which) const { return which == 0 ? shownLevel : which == 1 ? shownTarget : shownScore; }
    BoxNode* preview() const { return nextPreview; }
    bool countdownHalted() const { return countdownStopped; }
    int countdownLeft() const { return secondsLeft; }

    // The step counter of the running score roll, one for the class.
    static int scoreRollStep;

protected:
    TMainLayer() = default;

private:
    void pollAgain();
    void buildPreview(int shape);
    void reviveNow();
    bool reviveForDiamonds();
    unsigned long id_ = 0;   // names this layer to late ad answers
    bool countdownStopped = false;
    int secondsLeft = 0;
    engine::Label* timeLabel = nullptr;
    engine::ProgressTimer* timeRing = nullptr;
    engine::Node* nextNode = nullptr;
    engine::ui::TextAtlas* levelLabel = nullptr;
    engine::ui::TextAtlas* targetLabel = nullptr;
    engine::ui::TextAtlas* scoreLabel = nullptr;
    BoxNode* nextPreview = nullptr;
    int shownLevel = 0;
    int shownTarget = 500;
    int shownScore = 0;

public:
    // The layer with this id, while it lives.
    static TMainLayer* live(unsigned long id);
};
