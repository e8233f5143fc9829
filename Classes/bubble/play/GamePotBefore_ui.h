// The front picture of the five scoring pots, with the panel of pot scores that rises while
// bubbles fall and its doubled variant.
#pragma once

#include "platform/engine/Scene.h"

namespace engine {
namespace ui {
class Widget;
}
}  // namespace engine

class GamePotBefore_ui : public engine::Layer {
public:
    static GamePotBefore_ui* create();
    bool init() override;

    void Show_pot_score(int fallingCount);
    void stop_shake();

    engine::ui::Widget* m_root = nullptr;
    bool scorePanelUp = false;
    engine::ui::Widget* Panel_drop_score = nullptr;
    engine::ui::Widget* Panel_drop_score_double = nullptr;
    engine::Vec2 m_home;
    float m_visibleWidth = 0, m_visibleHeight = 0;

protected:
    GamePotBefore_ui() = default;
};
