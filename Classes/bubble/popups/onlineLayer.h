// The online-time gift: four daily steps, each claimable once its countdown has run out. The
// popup shows the steps, the running countdown and a claim button per step; a claim grants the
// step's prop, shows the prize popup and arms the next step. The purchase result
// "Share_back_Online" finds the popup by its node name "onlineLayer" and claims at once.
#pragma once
#include <string>

#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
class MenuItem;
namespace ui {
class Button;
class ImageView;
class TextBMFont;
}  // namespace ui
}  // namespace engine

class onlineLayer : public engine::LayerColor {
public:
    // Waits armed by the claims of steps 1-4 (the wait of the following step).
    static constexpr float kStepWait[4] = {600, 1500, 2400, 5400};
    static constexpr float kFirstStepWait = 180;
    static constexpr int kZOrder = 155;

    static onlineLayer* create();

    ~onlineLayer() override = default;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool init() override;

    // The play layer's automatic opening: the popup was not opened from the map's button.
    void setGame();
    // Claims the current step and closes the popup.
    void getProps();

    void touchButtonSign0(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonSign1(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonSign2(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonSign3(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonDebug(engine::Ref* sender);
    void touchBUttonStart(engine::Ref* sender, engine::ui::TouchEventType type);
    void Deley_dou(engine::Node* node);
    void removeProps(engine::Node* node);
    void setartProp(engine::Node* node);
    void callback1();

    // "%02d:%02d:%02d" of a countdown in seconds.
    static std::string countdownText(float seconds);

    int getShownStep() const { return m_shownStep; }
    bool isOpenedFromMap() const { return m_fromMap == 1; }

protected:
    onlineLayer() = default;

private:
    void touchStep(int step, engine::Ref* sender, engine::ui::TouchEventType type);
    void showState(int step);

    bool m_counting = false;
    engine::Size m_visibleSize;
    int m_fromMap = 0;
    int m_shownStep = 0;
    engine::ui::TextBMFont* m_timeLabel = nullptr;         // "time_fnt"
    engine::ui::ImageView* m_timeBg[4] = {};               // "Image_time_bg1".."4"
    engine::ui::ImageView* m_prize[4] = {};                // "Image_get_prop1".."3", "Image_get_prop4_2"
    engine::ui::ImageView* m_caption[4] = {};              // "Image_get_reward_text1".."4"
    engine::ui::Button* m_stepButton[4] = {};              // "Button_get_reward1".."4"
    engine::MenuItem* m_debugItem = nullptr;
    engine::ui::ImageView* m_waitCaption[4] = {};          // "Image_time_text1".."4"
    engine::ui::ImageView* m_stepMark[4] = {};             // "Image_show_num1".."3", "Image_show_num4_2"
};
