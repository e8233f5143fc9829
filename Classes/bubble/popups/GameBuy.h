// The revive offer of a lost level: a 5-to-1 countdown, a buy button that plays a rewarded video
// and a close button. A paid-out video spends one revive item and continues the level with five
// more balls; closing, or the countdown running out while no video plays, gives the level up.
// The video's callbacks hold a weak handle, so a payout after the offer went does nothing.
#pragma once
#include <memory>

#include "Classes/bubble/board/Algorithm.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace editor {
class Timeline;
}
namespace ui {
class Button;
class ImageView;
}  // namespace ui
}  // namespace engine

class GameBuy : public engine::LayerColor {
public:
    static constexpr float kTimeout = 5.0f;
    static constexpr const char* kVideoPosition = "level_fail_mfzs";
    static constexpr const char* kNodeFile = "UI_Layout/GameBuy.csb";

    static GameBuy* createBuy(int a, int b, int c, BubbleNum counts);

    ~GameBuy() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    virtual bool init(int a, int b, int c, BubbleNum counts);

    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonBuy(engine::Ref* sender, engine::ui::TouchEventType type);
    // The revive: five more balls on the play layer, then the offer goes.
    void BuyProp();
    void Deley_dou(engine::Node* node);
    void callback1();

    float elapsed() const { return m_elapsed; }
    int digit() const { return m_digit; }
    bool isVideoRunning() const { return m_videoRunning; }
    engine::ui::Button* buyButton() const { return m_buy; }
    const BubbleNum& counts() const { return m_counts; }

protected:
    GameBuy() = default;

private:
    using engine::LayerColor::init;
    void giveUp();
    void playTimeline();

    float m_elapsed = 0;
    int m_digit = 5;
    bool m_videoRunning = false;
    engine::ui::Button* m_buy = nullptr;             // "Button_Buy"
    engine::ui::ImageView* m_buyText = nullptr;      // "Image_buy_text"
    engine::ui::ImageView* m_talk = nullptr;         // "Image_talk"
    engine::ui::ImageView* m_digits[2] = {};         // "Image_djs", "Image_djs_0"
    engine::ui::ImageView* m_times = nullptr;        // "Image_times"
    engine::ui::ImageView* m_fiveTimes = nullptr;    // "Image_five_times"
    int m_a = 0, m_b = 0, m_c = 0;
    BubbleNum m_counts{};
    engine::editor::Timeline* m_timeline = nullptr;
    engine::Node* m_node = nullptr;
    // Expires when the offer leaves the stage; a video callback holds only a weak handle to it.
    std::shared_ptr<GameBuy*> m_self;
};
