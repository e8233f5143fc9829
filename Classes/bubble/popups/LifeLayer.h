// The two life dialogs of the level map, each a rewarded video: LifeLayer refills two lives
// ("Buy_Heart"), TenLife gives ten lives and a maximum of ten for good ("Buy_Double_Heart").
// The purchase's grant calls addLife, which updates the map and closes the dialog.
#pragma once
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
class ImageView;
}  // namespace ui
}  // namespace engine

class LifeLayer : public engine::LayerColor {
public:
    static LifeLayer* CreateLife(bool flag);

    virtual bool init(bool flag);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType event);
    void touchBUttonBuy(engine::Ref* sender, engine::ui::TouchEventType event);
    void Deley_dou(engine::Node* node);
    void addLife();
    void show_windows_buy_Gold();
    void callback1();

protected:
    LifeLayer() = default;

private:
    using engine::LayerColor::init;

    engine::ui::Button* m_buyButton = nullptr;       // "Button_Life_Confirm"
    engine::ui::ImageView* m_buyText = nullptr;      // "Confirm_Text"
    engine::ui::ImageView* m_priceImage = nullptr;   // "Image_yuan"
    bool m_flag = false;                             // stored, not read
};

class TenLife : public engine::LayerColor {
public:
    static TenLife* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType event);
    void touchBUttonBuy(engine::Ref* sender, engine::ui::TouchEventType event);
    void Deley_dou(engine::Node* node);
    void addLife();
    void show_windows_buy_Gold();
    void callback1() {}
    void Umeng_tenlife() {}

protected:
    TenLife() = default;

private:
    engine::ui::Button* m_buyButton = nullptr;       // "addLife_Button"
    engine::ui::ImageView* m_buyText = nullptr;      // "Buy_Text"
    engine::ui::ImageView* m_goldImage = nullptr;    // "Image_Gold"
};
