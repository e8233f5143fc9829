// The potion school of the level map: brews the three potions (red, yellow, blue) from the bubbles
// collected in play, one brew at a time, shows the running brew's clock, and goes on to the
// pre-level dialog to use an owned potion. Named "MagicSchool1" so the explanation popup and the
// purchase receiver find it on the map. MagicLock is the notice shown while the potions are locked.
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Scene.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
class ImageView;
class LoadingBar;
class TextBMFont;
class Widget;
}  // namespace ui
}  // namespace engine

// What each potion kind (0 red, 1 yellow, 2 blue) costs and gives; shared by the school, the
// explanation popup and the potion slots of the pre-level dialog.
struct PotionKind {
    unsigned int bubblesPerBrew;
    std::int64_t brewSeconds;
    int speedUpPrice;
    const char* purchaseCode;
};
// The row of a kind, or null for a kind outside 0..2.
const PotionKind* potionKind(int kind);
// Owned potions of a kind (0 for a kind outside 0..2) and their setter (no-op outside 0..2).
int ownedPotions(int kind);
void setOwnedPotions(int kind, int count);
// Ingredient counter of a kind (0 outside 0..2) and its setter.
unsigned int ingredientCount(int kind);
void setIngredientCount(int kind, unsigned int count);
// "%02d:%02d:%02d" of a remaining time in seconds (taken as a 32-bit int).
std::string brewClockText(std::int64_t remaining);

class MagicSchool : public engine::LayerColor {
public:
    static MagicSchool* create();

    ~MagicSchool() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    void updateMagic(float dt);
    void BuyMagic();
    void updateMagicShen(std::int64_t end, std::int64_t duration);

    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonRed_button(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonYellow_button(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonBlue_button(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonRed_Magic(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonYellow_Magic(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonBlue_Magic(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonWin(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonGoSurplus(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonPotion(engine::Ref* sender, engine::ui::TouchEventType type);
    void deley_red(engine::Node* node);
    void deley_yellow(engine::Node* node);
    void deley_blue(engine::Node* node);
    void deley_win(engine::Node* node);
    void GoLevel();
    void show_windows_buy_Gold();

    // ---- state (widgets are owned by the scene graph)
    int brewState = 0;
    std::int64_t brewEnd = 0;
    float brewDuration = 0;
    engine::ui::Widget* slot[3] = {nullptr, nullptr, nullptr};          // "potion_item1..3"
    engine::ui::Button* brewButton[3] = {nullptr, nullptr, nullptr};    // "red_button"...
    engine::ui::ImageView* winText = nullptr;                           // "win_text"
    engine::ui::Widget* timerPanel = nullptr;                           // "potion_layer"
    engine::ui::TextBMFont* timeLabel = nullptr;                        // "magicTimeFnt"
    engine::ui::LoadingBar* progressBar = nullptr;                      // "ProgressBar"
    engine::ui::Button* fastWin = nullptr;                              // "Fast_win"
    engine::ui::Widget* vessel[3] = {nullptr, nullptr, nullptr};        // "item_rongqi1..3"
    engine::ui::TextBMFont* counterLabel[3] = {nullptr, nullptr, nullptr};
    engine::ui::TextBMFont* getLabel[3] = {nullptr, nullptr, nullptr};
    engine::ui::TextBMFont* noLabel[3] = {nullptr, nullptr, nullptr};

protected:
    MagicSchool() = default;

private:
    void brewOrUse(int kind, engine::Ref* sender, engine::ui::TouchEventType type);
    void iconTouched(int kind, engine::ui::TouchEventType type);
    void openRunningExplain();
    void startBrew(int kind);
    void showOwned(int kind);
    void showTimerOn(int kind);
    void completeBrew(int kind);
};

class MagicLock : public engine::Layer {
public:
    static MagicLock* create();

    ~MagicLock() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    void touchButtonConfirm(engine::Ref* sender, engine::ui::TouchEventType type);
    void Deley_dou(engine::Node* node);

    engine::ui::Button* confirmButton = nullptr;   // "Button_lock_magic_yes"

protected:
    MagicLock() = default;
};
