// The daily sign-in: seven days with their prizes, the days already taken ticked, later days
// greyed, today's day marked and a confirm button that takes today's reward once. Opened from
// the map's sign-in button; it calls back into the map to hide the map's sign-in reminder.
#pragma once
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
class MenuItem;
namespace ui {
class Button;
class ImageView;
class Widget;
}  // namespace ui
}  // namespace engine

class DailyReward : public engine::LayerColor {
public:
    static constexpr int kDays = 7;

    static DailyReward* createReward(int day);

    ~DailyReward() override = default;
    void onEnter() override;
    void onExit() override;
    virtual bool init(int day);

    void touchButtonConfirm(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonDebug(engine::Ref* sender);
    void getProps();
    void reward(int day);
    void showGou();
    void showProp1(engine::Node* node);
    void showProp2(engine::Node* node);
    void removeProps(engine::Node* node);
    void Deley_dou(engine::Node* node);
    void DailySign();
    void showLimit();
    void callback1();

    // The prize popup type of a day (5, 1, 3, 4, 2, 6 for days 1-6; 6 otherwise).
    static int prizeType(int day);

    int getDay() const { return m_day; }

protected:
    DailyReward() = default;

private:
    using engine::LayerColor::init;

    engine::Size m_visibleSize;
    int m_day = 0;
    int m_claimedDay = 0;
    engine::ui::ImageView* m_tick[kDays] = {};
    engine::ui::ImageView* m_caption = nullptr;        // "Image_confirm_text"
    engine::ui::Button* m_confirm = nullptr;           // "Button_sign_confirm"
    engine::Node* m_root = nullptr;                    // the loaded layout
    engine::MenuItem* m_debugItem = nullptr;
};
