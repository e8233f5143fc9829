// Three offer popups of one make, each a layout with a buy button and a close button over a
// darkened, touch-blocking backdrop. BigGift: the map's first-charge gift pack. ItemBuy: the play
// layer's booster offer for one booster kind, bought with a rewarded video. OnlineBuy: the
// shortcut of the online-time gift. The grants of their product codes find them by node name.
#pragma once
#include <memory>

#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
class ImageView;
}  // namespace ui
}  // namespace engine

class BigGift : public engine::LayerColor {
public:
    static constexpr int kPrizeZOrder = 155;
    static constexpr int kGoldThousands = 24;

    static BigGift* createBuy();

    ~BigGift() override;
    void onEnter() override;
    void onExit() override;

    bool buy_init();
    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonBuy(engine::Ref* sender, engine::ui::TouchEventType type);
    // Only logs: the gift's own button orders nothing.
    void BuyProp(int value);
    // The gold prize on the parent, unless the play layer is the current screen.
    void GetGold_animation();
    void Deley_dou(engine::Node* node);

    engine::ui::Button* buyButton() const { return m_buy; }

protected:
    BigGift() = default;

private:
    void showDialogs(bool visible);

    engine::ui::Button* m_buy = nullptr;   // "Button_buy"
};

class ItemBuy : public engine::LayerColor {
public:
    static constexpr const char* kVideoPosition = "dj_mfzs";

    static ItemBuy* createBuy(int kind);

    ~ItemBuy() override;
    void onEnter() override;
    void onExit() override;

    bool buy_init(int kind);
    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonBuy(engine::Ref* sender, engine::ui::TouchEventType type);
    // 8 rainbow, 9 fireball, 10 magic; other values order nothing.
    void BuyProp(int value);
    // Closes the offer once its booster was granted.
    void GetGold_animation();
    void Deley_dou(engine::Node* node);

    int kind() const { return m_kind; }
    engine::ui::Button* buyButton() const { return m_buy; }
    // The product code a paid-out video orders for a kind.
    static const char* productCode(int kind);

protected:
    ItemBuy() = default;

private:
    engine::ui::Button* m_buy = nullptr;   // "Button_buy"
    int m_kind = 0;                        // 1 rainbow, 2 fireball, 3 magic
    // Expires when the offer leaves the stage; a video callback holds only a weak handle to it.
    std::shared_ptr<ItemBuy*> m_self;
};

class OnlineBuy : public engine::LayerColor {
public:
    static constexpr const char* kProductCode = "Share_back_Online";

    static OnlineBuy* createBuy();

    ~OnlineBuy() override;
    void onEnter() override;
    void onExit() override;

    bool buy_init();
    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonBuy(engine::Ref* sender, engine::ui::TouchEventType type);
    void BuyProp();
    void GetGold_animation();
    void Deley_dou(engine::Node* node);

    engine::ui::Button* buyButton() const { return m_buy; }

protected:
    OnlineBuy() = default;

private:
    void showHidden(bool visible);

    engine::ui::Button* m_buy = nullptr;   // "Button_buy"
};
