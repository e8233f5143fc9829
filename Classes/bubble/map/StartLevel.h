// The pre-level dialog of the level map while the potions are still closed: level number, stars,
// ranking pages, the three pre-level props (ten-ball, lava, sprite) and the start and close
// buttons. Start spends a life and the chosen props and hands the level to the play layer; close
// gives back the gold of props bought here. The map adds it as its own child. Main thread only.
#pragma once
#include <cstdint>

#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
class PageView;
class Widget;
}  // namespace ui
}  // namespace engine

// What the level start dialog and the potion level dialog (LockLevel) do alike, written once.
namespace prelevel {
// Stock of a pre-level prop by number 1..3, and the gold balance.
int stockOf(int prop);
void setStockOf(int prop, int n);
void addGold(int delta);
// The ranking page arrows: page 0 hides the left, page 2 the right.
void setArrowsForPage(engine::ui::Button* left, engine::ui::Button* right, int page);
// An arrow tap: on BEGAN, the click sound and one page back (step -1, from page 1 on) or on
// (step +1, up to page 1).
void turnPage(engine::ui::PageView* pages, engine::ui::Button* left, engine::ui::Button* right, int step,
              engine::ui::TouchEventType t);
// Takes the start's life; from full lives (or the first start) the regeneration clock starts now.
void spendLife(int lives);
// Takes one of each chosen prop that is in stock, for the level.
void takeChosenProps(const bool chosen[3]);
// A start the level could not be built for: the life and the props from stock go back.
void undoStart(const bool chosen[3], const bool inStock[3]);
// Close: the gold of chosen props bought here (none in stock) goes back.
void refundBoughtProps(const bool chosen[3]);
}  // namespace prelevel

class StartLevel : public engine::LayerColor {
public:
    // Gold prices of the three pre-level props, by prop number 1..3 (index 0 unused).
    static constexpr int kPropPrice[4] = {0, 2000, 2000, 3000};

    static StartLevel* createLevel(int level);

    // The automatic choice shared with the potion level dialog, by prop number 1..3 (0: none).
    // Among the available props (unlocked and in stock) a random one; draws from the random seam.
    static int randomAvailableProp(const bool available[3]);
    // With none available, the prop to buy with gold (selectGold's rules).
    static int goldChoice(const bool unlocked[3], int gold);

    ~StartLevel() override;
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
    void callback1();

    // ---- state (widgets are owned by the scene graph)
    int playLevel = 0;
    int potion = 0;
    bool ready = false;
    engine::ui::PageView* pageView = nullptr;
    engine::ui::Button* leftArrow = nullptr;
    engine::ui::Button* rightArrow = nullptr;
    bool chosen[3] = {false, false, false};      // by prop number - 1
    int level = 0;
    engine::ui::Button* startButton = nullptr;
    bool unlocked[3] = {false, false, false};
    bool inStock[3] = {false, false, false};
    int stock[3] = {0, 0, 0};
    engine::ui::Widget* choiceMark[3] = {nullptr, nullptr, nullptr};
    engine::ui::Widget* stockBadge[3] = {nullptr, nullptr, nullptr};
    int pendingProp = 0;                         // 0 none, else the prop waiting for video gold
    bool waitingForGold = false;
    engine::ui::Widget* noStockMarker[3] = {nullptr, nullptr, nullptr};

protected:
    StartLevel() = default;

private:
    using engine::LayerColor::init;
    void toggleProp(int prop);
    void setArrowsForPage(int page);
};
