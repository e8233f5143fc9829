// The red packet after a won level: five closed packets; after 0.7 s a pointer sweeps over them
// and a pressed packet starts the rewarded video "level_win_mfzs". When it pays out, the packet
// flips and the popup hands a drawn prize to RewardLayer on the running scene and goes.
#pragma once
#include <memory>

#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Widget;
}
}  // namespace engine

// Weight (per cent) and count of each prize index (0 rainbow, 1 fireball, 2 magic, 3 ten-ball,
// 4 lava, 5 sprite).
extern int hongbaoprob[6];
extern int hongbaonum[6];

class RedBag : public engine::Layer {
public:
    static constexpr float kArmDelay = 0.7f;

    static RedBag* create();

    ~RedBag() override = default;
    bool init() override;

    void buttonClick(engine::Ref* widget, engine::ui::TouchEventType type);
    int getRewardId();

    bool isArmed() const { return m_armed; }

protected:
    RedBag() = default;

private:
    void arm();
    void reveal(engine::ui::Widget* packet);
    void handOver();

    bool m_armed = false;
    // Expires with the popup: a video that pays out after the popup is gone finds nothing.
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
};
