// The level-milestone popup: shows the reward of the player's progress band (highest unlocked
// level up to 50, up to 100, above) and marks the reward of the level being played as taken.
// It holds the popup-open flag until it leaves the stage, however it leaves.
#pragma once
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
}
}  // namespace engine

class LevelRewardLayer : public engine::LayerColor {
public:
    static LevelRewardLayer* CreateReward(int argument);
    // The band of a highest unlocked level: 0 up to 50, 1 up to 100, 2 above.
    static int bandOf(int highestLevel);

    ~LevelRewardLayer() override = default;
    void onEnter() override;
    void onExit() override;
    virtual bool init(int argument);

    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonOrbit(engine::Ref* sender, engine::ui::TouchEventType type);
    void Deley_dou(engine::Node* node);
    void removeProps(engine::Node* node);
    void getProps() {}
    void callback1();

    bool isConfirmed() const { return m_confirmed; }

protected:
    LevelRewardLayer() = default;

private:
    using engine::LayerColor::init;

    engine::ui::Button* m_confirm = nullptr;   // "Button_reward_confirm"
    int m_argument = 0;
    bool m_confirmed = false;
};
