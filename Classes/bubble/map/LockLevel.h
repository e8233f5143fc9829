// The pre-level dialog of the level map once the potions are open: the level start dialog's props,
// stars, ranking pages, start and close, plus three potion slots (red, yellow, blue) from which one
// owned potion goes into the level, with the running brew's clock and its completion on time.
// Carries the tag kTag, by which the potion explanation finds it. Main thread only.
//
// One class over two files: LockLevel.cpp (opening, props, start, close) and LockLevel_potions.cpp
// (potion slots, brew display and countdown).
#pragma once
#include <cstdint>

#include "Classes/bubble/ui/ScreenHosts.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
class Label;
class ProgressTimer;
class Sprite;
namespace ui {
class Button;
class PageView;
class Widget;
}  // namespace ui
}  // namespace engine

class LockLevel : public engine::LayerColor, public LockLevelHost {
public:
    static constexpr int kTag = LockLevelHost::kTag;
    static constexpr int kPropPrice[4] = {0, 2000, 2000, 3000};
    // Brew time in seconds by potion kind (0 red, 1 yellow, 2 blue).
    static constexpr std::int64_t kBrewSeconds[3] = {1800, 3600, 5400};

    static LockLevel* createLevel(int level);

    ~LockLevel() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    virtual bool init(int level);

    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonStart(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonProp1(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonProp2(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonProp3(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_left(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_right(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_listen(engine::Ref* sender, int event);
    void Deley_dou(engine::Node* node);
    void init_data(engine::Node* node);
    void selectGold();
    void show_windows_buy_Gold();
    void Enter_next_scene(engine::Node* node);
    void Close_cloud();
    void callback1() {}

    // ---- potion slots
    void touchBUttonMagic1(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonMagic2(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonMagic3(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonGotoMagic1(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonGotoMagic2(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchBUttonGotoMagic3(engine::Ref* sender, engine::ui::TouchEventType type);
    void setMagicItem() override;
    void showMagicItem();

    // The brewing widgets of one slot, children of its button (the pointer a child of the clock).
    struct BrewWidgets {
        engine::Sprite* clock = nullptr;
        engine::Sprite* pointer = nullptr;
        engine::ProgressTimer* bar = nullptr;
        engine::Sprite* halo = nullptr;
        engine::Label* countdown = nullptr;
    };

    // ---- state (widgets are owned by the scene graph)
    int playLevel = 0;
    int potionNumber = 0;                        // 0 none, 1 red, 2 yellow, 3 blue
    bool ready = false;
    bool chosen[3] = {false, false, false};      // props, by number - 1
    bool refreshPending[3] = {true, true, true}; // potions: the finished-brew choice runs once each
    int level = 0;
    engine::ui::PageView* pageView = nullptr;
    engine::ui::Button* leftArrow = nullptr;
    engine::ui::Button* rightArrow = nullptr;
    engine::ui::Button* startButton = nullptr;
    bool chosenPotion[3] = {false, false, false};
    bool unlocked[3] = {false, false, false};
    bool inStock[3] = {false, false, false};
    int stock[3] = {0, 0, 0};
    engine::ui::Widget* layout = nullptr;        // "UI_Layout/start_Level_2.json"
    engine::ui::Button* slotButton[3] = {nullptr, nullptr, nullptr};
    engine::ui::Widget* potionChoiceMark[3] = {nullptr, nullptr, nullptr};
    engine::ui::Widget* choiceMark[3] = {nullptr, nullptr, nullptr};
    engine::ui::Widget* stockBadge[3] = {nullptr, nullptr, nullptr};
    int owned[3] = {0, 0, 0};
    BrewWidgets brew[3];
    int brewStateSeen = 0;
    int brewKindSeen = -1;
    std::int64_t brewEnd = 0;
    std::int64_t brewDuration = 0;
    int pendingProp = 0;
    bool waitingForGold = false;
    engine::ui::Widget* noStockMarker[3] = {nullptr, nullptr, nullptr};

protected:
    LockLevel() = default;

private:
    using engine::LayerColor::init;
    void toggleProp(int prop);
    void setArrowsForPage(int page);
    void choosePotion(int slot);           // slot 1..3
    void gotoExplain(int slot);            // slot 1..3
    void bindSlot(int kind, bool isOwned);
    void showBrewWidgets(int kind, bool on);
    void recomputeBrewEnd(int kind, std::int64_t start);
    void buildBrewWidgets();
};
