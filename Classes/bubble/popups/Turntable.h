// The prize wheel of the level map and the prize popup that both the wheel and the red packet
// end with. The first spin of each UTC day is free, every other one costs the rewarded video
// "rotary_mfzs". The prize is drawn first and the wheel turned to rest on its sector.
#pragma once
#include <memory>

#include "platform/engine/Scene.h"

namespace engine {
namespace ui {
class Button;
}
}  // namespace engine

// Weight (per cent) and count of each prize index (0 rainbow, 1 fireball, 2 magic, 3 ten-ball,
// 4 lava, 5 sprite).
extern int propprob[6];
extern int propnum[6];

// The weighted draw shared by the wheel and the red packet: r = rand() % 1000 % 100, the first
// index whose running weight sum exceeds r, else 0.
int drawPrizeIndex(const int weights[6]);

class Turntable : public engine::Layer {
public:
    static Turntable* create();

    ~Turntable() override = default;
    bool init() override;

    // Draws the prize and starts the spin.
    void beginTurn();
    int getRewardId();

    // The main turn for a wheel rotation R and a prize p: p * 60 - (trunc(R) % 360) + 1870.
    static float mainTurn(float rotation, int prize);

    int getPrize() const { return m_prize; }
    engine::Node* getWheel() const { return m_wheel; }
    engine::ui::Button* getSpinButton() const { return m_spinButton; }

protected:
    Turntable() = default;

private:
    void turntableSpinClick();
    void turntableSpinFinished();

    engine::Node* m_wheel = nullptr;              // "turn", owned by the layout
    engine::ui::Button* m_spinButton = nullptr;   // "Button_click"
    int m_prize = 0;
    // Expires with the popup: a video that pays out after the popup is gone finds nothing.
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
};

// Shows one prize with its count, adds the count to the prize's stock and goes after 1.5 s.
class RewardLayer : public engine::Layer {
public:
    static RewardLayer* create(int prize, int count);

    ~RewardLayer() override = default;
    bool init(int prize, int count);

    int getPrize() const { return m_prize; }
    int getCount() const { return m_count; }

protected:
    RewardLayer() = default;

private:
    using engine::Layer::init;

    int m_prize = 0;
    int m_count = 0;
};
