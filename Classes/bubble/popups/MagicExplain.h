// The potion explanation of one kind: what the potion is, the bubbles collected for it, and one
// production button that brews it or, with one owned, goes on to the pre-level dialog; shows the
// countdown while its own brew runs. Also completes a brew bought when no school is open
// (buyMagic). Names itself "MagicExplain". Main thread only.
#pragma once
#include <cstdint>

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

class MagicExplain : public engine::LayerColor {
public:
    static MagicExplain* CreateExplain(int kind);

    ~MagicExplain() override;
    void onEnter() override;
    void onExit() override;
    virtual bool init(int kind);

    void updateMagic(float dt);
    void touchButtonProduction(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void GoLevel();
    void buyMagic();
    void addSpeed();
    void show_windows_buy_Gold();
    void setMagicItem();
    void callback4();

    // ---- state (widgets are owned by the scene graph)
    int kind = 0;
    int brewState = 0;
    std::int64_t brewEnd = 0;
    std::int64_t brewDuration = 0;
    std::int64_t brewStart = 0;
    bool closeRequest = false;
    engine::ui::Widget* layout = nullptr;                                 // "UI_Layout/MagicSchool_5.json"
    engine::ui::Widget* timePanel = nullptr;                              // "Panel_timeless"
    engine::ui::TextBMFont* timeLabel = nullptr;                          // "BitmapLabel_timeless"
    engine::ui::LoadingBar* progressBar = nullptr;                        // "ProgressBar_time"
    engine::ui::ImageView* timeNum = nullptr;                             // "Image_time_num"
    engine::ui::Button* productionButton[3] = {nullptr, nullptr, nullptr};
    engine::ui::Widget* pricePicture[3] = {nullptr, nullptr, nullptr};
    engine::ui::TextBMFont* bubbleCount = nullptr;                        // "Production_num_bubble"

protected:
    MagicExplain() = default;

private:
    using engine::LayerColor::init;
    void showCounter();
    void startBrew();
};
