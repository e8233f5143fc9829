// The win page over the play screen: books the result when it is created (best score, stars, the
// next level, a life for three stars), reports the win, shows the level, the earned stars with a
// flower each, the score counting up, the bubbles per colour and the ranking pager, may offer a red
// packet and an interstitial, and leads back to the level map (next opens the following level's
// dialog there).
#pragma once
#include <vector>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/play/GameOver.h"
#include "platform/engine/Scene.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
class TextBMFont;
}  // namespace ui
}  // namespace engine

class GameWin : public engine::LayerColor {
public:
    static constexpr const char* kLayout = "UI_Layout/GameWin_1.json";
    static constexpr float kCountInterval = 0.05f;
    static constexpr float kCountStart = 1.5f;

    static GameWin* createWin(int score, int stars, BubbleNum counts);

    ~GameWin() override = default;
    virtual bool init(int score, int stars, BubbleNum counts);
    void onEnter() override;
    void onExit() override;

    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonStart(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_left(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_right(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_listen(engine::Ref* sender, int event);
    void updateScore(float dt);
    void updateState(float dt);
    void Flower(engine::Node*);
    void deley_music(engine::Node*);
    void Deley_dou(engine::Node*);
    void animationEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& name);
    void callback2();

    int shownScore() const { return m_shownScore; }
    int scoreStep() const { return m_scoreStep; }
    bool counting() const { return m_counting; }
    const std::vector<engine::Vec2>& flowerPoints() const { return m_flowerPoints; }
    const RankingPager& pager() const { return m_pager; }
    engine::Node* layout() const { return m_layout; }

protected:
    GameWin() = default;

private:
    void book();

    RankingPager m_pager;
    std::vector<engine::Vec2> m_flowerPoints;
    int m_flowerIndex = 0;
    engine::ui::Button* m_start = nullptr;   // "Button_start"
    int m_score = 0;
    int m_stars = 0;
    BubbleNum m_counts{};
    int m_shownScore = 0;
    int m_scoreStep = 0;
    bool m_counting = false;
    engine::ui::TextBMFont* m_scoreLabel = nullptr;   // "Label_Score"
    engine::Node* m_layout = nullptr;
    int m_level = 0;
};
