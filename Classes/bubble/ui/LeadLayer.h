// The tutorial guide over the board: a darkening with a circular hole over one board cell, a guide
// character with a speech picture and a pointer. A tap inside the hole releases the guide and goes
// on to the board; steps without a hole are released by any tap.
#pragma once
#include "platform/engine/Scene.h"
#include "platform/engine/Types.h"

namespace engine {
class ClippingNode;
class Event;
class Touch;
class TouchListener;
class Armature;
namespace ui {
class ImageView;
class Widget;
}  // namespace ui
}  // namespace engine

enum LeadType {
    LEAD_FIRST = 0,
    LEAD_RAINBOW = 1,
    LEAD_FIRE = 2,
    LEAD_MAGIC = 3,
    LEAD_SAVE = 4,
    LEAD_GHOST = 5,
    LEAD_BOSS = 6,
};

class ClippingLayer : public engine::Layer {
public:
    static ClippingLayer* create();

    ~ClippingLayer() override;
    bool init() override;

    // Draws a circular hole of diameter size.width around centre and makes its square the hole.
    void setStencil(const engine::Size& size, const engine::Vec2& centre);
    // Makes node the stencil; the hole becomes the node's bounding box.
    void setStencil(engine::Node* node);
    void setClipperPosition(const engine::Vec2& position);
    engine::Vec2 getClipperPosition() const;
    engine::Vec2 getStencilPosition() const;
    void rectEvent();
    void anotherEvent();
    void close(engine::Node* node);

    const engine::Rect& hole() const { return m_hole; }
    bool isReleased() const { return m_released; }
    bool hasHole() const;
    engine::ClippingNode* clipper() const { return m_clipper; }
    engine::Node* stencil() const { return m_stencil; }

protected:
    ClippingLayer() = default;

private:
    bool onTouch(engine::Touch* touch, engine::Event* event);
    int leadType() const;

    engine::ClippingNode* m_clipper = nullptr;
    engine::Node* m_stencil = nullptr;
    engine::Rect m_hole;
    bool m_released = false;
    engine::TouchListener* m_listener = nullptr;
};

class LeadUiLayer : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "UI_Layout/LeadUi_1.json";

    static LeadUiLayer* create();

    ~LeadUiLayer() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    void setLeadType(LeadType type);
    void setArmaturePosition(const engine::Vec2& position);
    void setLeadUiPosition(const engine::Vec2& position);
    void changeImage();

    // The speech picture of a step; null above 6.
    static const char* pictureOf(int step);

    int leadType() const { return m_type; }
    int page() const { return m_page; }
    engine::ui::ImageView* speech() const { return m_speech; }
    engine::Armature* pointer() const { return m_pointer; }

protected:
    LeadUiLayer() = default;

private:
    engine::ui::ImageView* m_speech = nullptr;     // "change_world"
    engine::ui::ImageView* m_talkBg = nullptr;     // "Image_talkBg"
    engine::Armature* m_pointer = nullptr;
    int m_type = 0;
    int m_page = 0;
};

class LeadLayer : public engine::Layer {
public:
    static constexpr int kZOrder = 153;

    static LeadLayer* create();

    ~LeadLayer() override;
    bool init() override;

    void setLeadType(LeadType type);
    LeadType getLeadType() const { return m_type; }
    LeadUiLayer* getLeadUiLayer() const { return m_ui; }
    ClippingLayer* getClippingLayer() const { return m_clipping; }

protected:
    LeadLayer() = default;

private:
    LeadType m_type = LEAD_FIRST;
    ClippingLayer* m_clipping = nullptr;
    LeadUiLayer* m_ui = nullptr;
};
