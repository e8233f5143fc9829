// The strip across the bottom of the play screen: the rainbow, fireball and magic-bubble buttons
// with their stock counts, locks, free-video badges and gold-price hints, and the idle shake.
// It only shows the player data; the play layer attaches the buttons' touch handlers.
#pragma once
#include <vector>

#include "platform/engine/Scene.h"

namespace engine {
class Label;
namespace ui {
class Button;
class ImageView;
class Widget;
}  // namespace ui
}  // namespace engine

class GameBottom_ui : public engine::Layer {
public:
    static GameBottom_ui* create();
    bool init() override;

    void update_item_number();
    void rand_item_dou();
    void Stop_item_action(engine::Node* button);
    void Item_scale(engine::Node* button);
    void show_gold(int kind);
    void Item_scale(int kind);

    std::vector<engine::ui::Button*> m_item_vt;    // rainbow, fire, magic
    std::vector<engine::ui::Button*> m_badge_vt;   // their free-video badges
    std::vector<int> itemPrices;                   // gold per rainbow, fireball, magic bubble
    engine::ui::Widget* m_root = nullptr;

    engine::ui::Button* Button_Buy_rianbow = nullptr;
    engine::Label* rainbowNumber = nullptr;
    engine::ui::ImageView* Image_number_rainbow = nullptr;
    engine::ui::Button* Button_rainbow = nullptr;
    float uiScale = 1;
    engine::ui::Button* Button_Buy_fire = nullptr;
    engine::ui::ImageView* Image_number_fire = nullptr;
    engine::Label* fireNumber = nullptr;
    engine::ui::Button* Button_fire = nullptr;
    engine::ui::Button* Button_Buy_magic = nullptr;
    engine::Label* magicNumber = nullptr;
    engine::ui::ImageView* Image_number_magic = nullptr;
    engine::ui::Button* Button_magic = nullptr;

    engine::ui::ImageView* Image_lock_0 = nullptr;
    engine::ui::ImageView* Image_lock_1 = nullptr;
    engine::ui::ImageView* Image_lock_2 = nullptr;
    engine::ui::ImageView* Image_lock_0_day = nullptr;
    engine::ui::ImageView* Image_lock_1_day = nullptr;
    engine::ui::ImageView* Image_lock_3_day = nullptr;   // the magic lock's caption
    engine::ui::ImageView* Image_rainbow_gold_num = nullptr;
    engine::ui::ImageView* Image_fire_gold_num = nullptr;
    engine::ui::ImageView* Image_magic_gold_num = nullptr;

    float m_visibleWidth = 0, m_visibleHeight = 0;

protected:
    GameBottom_ui() = default;
};
