// The gold shop: four gold packs, a close button and the player's gold counting up to its value.
// A pack orders its product code; the receiver's grant finds the shop by its node name "BuyGold",
// shows the gold prize and, since the clear-on-grant flag is set, empties the shop. The panels'
// and the scroll view's positions are remembered at build time so the map's coin flight can read
// them after the grant has removed the widgets.
#pragma once
#include "platform/engine/Scene.h"
#include "platform/engine/Types.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
class ImageView;
class ScrollView;
class TextBMFont;
}  // namespace ui
}  // namespace engine

class BuyGold : public engine::LayerColor {
public:
    static constexpr int kPackCount = 4;
    static constexpr const char* kPackCodes[kPackCount] = {"Buy_Gold_Back7000", "Buy_Gold_Back15000",
                                                           "Buy_Gold_Back24000", "Buy_Gold_Back35000"};
    static constexpr float kCountInterval = 0.02f;
    static constexpr int kCountStep = 1000;
    static constexpr int kPrizeZOrder = 155;

    static BuyGold* createBuy(bool clearBackdrop);

    ~BuyGold() override;
    void onEnter() override;
    void onExit() override;
    // The grant empties the shop: the widget pointers go with the widgets, the positions stay.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void removeAllChildren() override;

    bool buy_init(bool clearBackdrop);

    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonBuy(engine::Ref* sender, engine::ui::TouchEventType type);
    void BuyProp(int pack);
    void updateGold(float dt);
    void stopGoldUpdate();
    void GetGold_animation(int thousands);
    void Deley_dou(engine::Node* node);
    void Close_windows(engine::Node* node);
    void delete_self(engine::Node* node);

    // The grant handlers read this: after a grant they stop the count-up and empty the shop.
    bool isClearOnGrant() const { return m_clearOnGrant; }
    int shownGold() const { return m_shownGold; }

    // Where pack p's panel and the scroll view stood when the shop was built: the panel in the
    // scroll view's content, the scroll view in the layout, and the panel's centre in the space of
    // the shop's parent (the shop at its own position). Still valid after a grant emptied the
    // shop; a pack outside 0-3 gives (0, 0).
    engine::Vec2 packPanelPosition(int pack) const;
    engine::Vec2 packPanelPositionInParent(int pack) const;
    engine::Vec2 scrollViewPosition() const { return m_scrollPos; }

    engine::ui::Button* packButton(int pack) const;
    engine::ui::TextBMFont* goldLabel() const { return m_goldLabel; }

protected:
    BuyGold() = default;

private:
    void showGold();
    void forgetWidgets();

    engine::ui::Button* m_buttons[kPackCount] = {};        // "Button_buyGold" in each panel
    engine::ui::ImageView* m_coin = nullptr;               // "Image_50"
    engine::ui::TextBMFont* m_goldLabel = nullptr;         // "UIBuy_gold_my_gold_num"
    int m_shownGold = 0;
    bool m_clearOnGrant = true;
    engine::ui::ImageView* m_panels[kPackCount] = {};      // "Image_Buy_Gold_0".."3"
    engine::ui::ScrollView* m_scroll = nullptr;            // "ScrollView_Buy_BG"
    engine::Vec2 m_panelPos[kPackCount];
    engine::Vec2 m_panelParentPos[kPackCount];
    engine::Vec2 m_scrollPos;
    bool m_counting = false;
};
