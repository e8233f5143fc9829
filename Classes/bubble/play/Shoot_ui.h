// The launcher display: the launcher picture (tapped to swap), the four slots of the coming
// bubbles, the swap hint and the shots-left counter, red and pulsing when few shots remain.
#pragma once

#include "platform/engine/Scene.h"

namespace engine {
namespace ui {
class ImageView;
class TextBMFont;
class Widget;
}  // namespace ui
}  // namespace engine

class Shoot_ui : public engine::Layer {
public:
    static Shoot_ui* create();
    bool init() override;

    void Change_shoot_num(int shots);
    void change_ball_action();

    // The level's target is reached: the shot counter no longer turns red.
    bool targetDone() const { return m_targetDone; }
    void setTargetDone(bool done) { m_targetDone = done; }

    bool redCounter = false;
    engine::ui::Widget* m_root = nullptr;
    engine::ui::ImageView* Image_ball_0 = nullptr;   // the launcher slot
    engine::ui::ImageView* Image_ball_1 = nullptr;
    engine::ui::ImageView* Image_ball_2 = nullptr;
    engine::ui::ImageView* Image_ball_3 = nullptr;
    engine::ui::ImageView* Image_change = nullptr;
    engine::ui::TextBMFont* AtlasLabel_ball_number = nullptr;   // the current counter label
    engine::ui::ImageView* Image_shoot = nullptr;

protected:
    Shoot_ui() = default;

private:
    void switchCounterFont(bool red);

    bool m_targetDone = false;
};
