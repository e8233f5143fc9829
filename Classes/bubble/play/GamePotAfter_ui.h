// The back picture of the five scoring pots, with anchors over each pot where the score logic
// places its pop-up numbers and effects.
#pragma once
#include <vector>

#include "platform/engine/Scene.h"

namespace engine {
namespace ui {
class Widget;
}
}  // namespace engine

class GamePotAfter_ui : public engine::Layer {
public:
    static GamePotAfter_ui* create();
    bool init() override;

    void init_pat();
    void stop_shake();

    engine::ui::Widget* m_root = nullptr;
    std::vector<engine::Node*> m_layoutAnchor_vt;   // children of the root, pot order from the left
    std::vector<engine::Node*> m_layerAnchor_vt;    // children of this layer, same order
    std::vector<float> potX;
    engine::Vec2 m_home;
    float m_visibleWidth = 0, m_visibleHeight = 0;

protected:
    GamePotAfter_ui() = default;
};
