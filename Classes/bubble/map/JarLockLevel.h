// The level gate: a popup over the level map that holds the map at a gate until a one-minute
// countdown runs out, gold is paid or the unlock order comes back ("Share_back_Lock"). Opening
// sets the gate's bit, restarts the gate timer, redraws the map's level buttons and closes the
// popup. It must be a child of the level map. No screen creates it.
#pragma once
#include <cstdint>

#include "platform/engine/Scene.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Ref;
namespace ui {
class Button;
class ImageView;
class TextBMFont;
class Widget;
}  // namespace ui
}  // namespace engine

class JarLockLevel : public engine::LayerColor {
public:
    enum Mode { kShare = 0, kGold = 1, kOrder = 2 };
    static constexpr int kGoldPrice = 6000;
    static constexpr std::int64_t kWaitSeconds = 60;
    static constexpr const char* kProductCode = "Share_back_Lock";

    static JarLockLevel* CreateJar(int gate);

    ~JarLockLevel() override;
    void onEnter() override;
    void onExit() override;
    virtual bool init(int gate);

    void updateTime(float dt);
    void buyLevel();
    void touchButtonExit(engine::Ref* sender, engine::ui::TouchEventType type);
    void touchButtonShare(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_left(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_right(engine::Ref* sender, engine::ui::TouchEventType type);
    void Pageview_listen(engine::Ref* sender, engine::ui::PageView::EventType type);
    void Deley_dou(engine::Node* node);
    void touchBUttonStart(engine::Ref* sender, engine::ui::TouchEventType type);

    // The gate number of a highest unlocked level (1-10), 0 for a level that is no gate.
    static int gateOfLevel(int level);

    int gate() const { return m_gate; }
    int mode() const { return m_mode; }

protected:
    JarLockLevel() = default;

private:
    using engine::LayerColor::init;
    void setArrows(long page);
    void refreshMapAndClose();

    int m_gate = 0;
    int m_mode = kShare;
    engine::ui::Button* m_share = nullptr;           // "Button_share"
    engine::ui::ImageView* m_shareText = nullptr;    // "Image_share_text"
    engine::ui::ImageView* m_price = nullptr;        // "Image_6yuan"
    engine::ui::TextBMFont* m_sec = nullptr;         // "Label_sec"
    engine::ui::TextBMFont* m_hour = nullptr;        // "Label_hour"
    engine::ui::TextBMFont* m_min = nullptr;         // "Label_min"
    engine::ui::PageView* m_pages = nullptr;         // "PageView_rank_page"
    engine::ui::Button* m_left = nullptr;            // "Button_left"
    engine::ui::Button* m_right = nullptr;           // "Button_right"
    engine::ui::Widget* m_jarPanel = nullptr;        // "Panel_1"
};
