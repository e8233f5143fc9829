// The second 8x8 puzzle's scene layer: the background layout with the score and the best score,
// the puzzle (OneZeroManager) as child "manage" polled every frame, a pause page and the second
// fail page with its diamond and video revives. The score roll and the fail page are the ones the
// 10x20 game's scene uses (common/ScenePages.h).
#pragma once
#include "platform/engine/Scene.h"

namespace engine {
class Event;
class Ref;
namespace ui {
class TextAtlas;
enum class TouchEventType;
}  // namespace ui
}  // namespace engine
class OneZeroManager;

class OneZeroScene : public engine::Layer {
public:
    static constexpr int kPageTag = 100;
    static constexpr int kRevivePrice = 10;
    static constexpr int kReviveClickKey = 20;   // "challenge_relive"
    static constexpr int kSceneClickKey = 41;    // "ui_1010_zim"
    static constexpr int kPauseClickKey = 38;    // "pause_onezero"
    static constexpr float kFailDelay = 0.5f;

    // A scene holding the layer as its child "onezero".
    static engine::Scene* createScene();
    static OneZeroScene* create();
    ~OneZeroScene() override;
    void update(float dt) override;
    bool init() override;
    virtual void onKeyReleased(int key, engine::Event* event);

    virtual int getScore() { return score; }
    virtual void setScore(int value) { score = value; }
    virtual int getHighScore() { return highScore; }
    virtual void setHighScore(int value) { highScore = value; }

    void initLayer();
    void scoreChange(int from, int to);
    void pausePage();
    void pauseClick(engine::Ref* sender, engine::ui::TouchEventType type);
    void pauseCb(int tag);
    void start();
    void restart();
    void resurrection();
    void recordScore();
    void faildPage();
    void faildClick(engine::Ref* sender, engine::ui::TouchEventType type);
    void menuMotion(engine::Node* node);

    // The child "manage" when it is the puzzle; null otherwise.
    OneZeroManager* getManager() const;
    engine::ui::TextAtlas* scoreText() const { return scoreLabel; }
    engine::ui::TextAtlas* bestText() const { return bestLabel; }
    // True from the frame the failure was seen until the fail page opened.
    bool failPending() const { return failScheduled; }

    // The step counter of the running score roll, one for the class (apart from TMainLayer's).
    static int scoreRollStep;
    // The layer with this id, while it lives (late ad answers look it up).
    static OneZeroScene* live(unsigned long id);

protected:
    OneZeroScene() = default;

private:
    void addManager();
    void showFinalScoreAndFail(int lostGame);

    engine::Node* layoutNode = nullptr;
    engine::ui::TextAtlas* scoreLabel = nullptr;
    engine::ui::TextAtlas* bestLabel = nullptr;
    int score = 0;
    int highScore = 0;
    bool failScheduled = false;
    int managerDealt = 0;   // counts the managers made, so a late step knows whether its game is still on
    unsigned long id_ = 0;
};
