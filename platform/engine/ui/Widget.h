// The widget base: touch handling with began/moved/ended/cancelled events and a click listener,
// enabled/bright looks, layout parameters and layout-pass rules, and deep cloning.
// Touch rules: docs/engine-ui.md ("Widget touches").
#pragma once
#include <functional>
#include <string>

#include "platform/engine/Node.h"

namespace engine {
class Touch;
class TouchListener;
class Event;
}  // namespace engine

namespace engine {
namespace ui {

enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
enum class TextureResType { LOCAL = 0, PLIST = 1 };

struct Margin {
    float left = 0, top = 0, right = 0, bottom = 0;
    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    bool operator==(const Margin& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Margin& o) const { return !(*this == o); }
};

class Widget;

class LayoutParameter : public Ref {
public:
    enum class Type { NONE, LINEAR, RELATIVE };
    static LayoutParameter* create();
    virtual Type getLayoutType() const { return Type::NONE; }
    void setMargin(const Margin& m);
    const Margin& getMargin() const { return margin_; }
    virtual LayoutParameter* clone() const;   // autoreleased

protected:
    LayoutParameter() = default;
    friend class Widget;
    void copyTo(LayoutParameter* other) const { other->margin_ = margin_; }
    // The owner's parent lays it out again.
    void changed() const;
    Margin margin_;
    Widget* owner_ = nullptr;   // the widget this parameter places
};

class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity { NONE, LEFT, TOP, RIGHT, BOTTOM, CENTER_VERTICAL, CENTER_HORIZONTAL };
    static LinearLayoutParameter* create();
    Type getLayoutType() const override { return Type::LINEAR; }
    void setGravity(LinearGravity g);
    LinearGravity getGravity() const { return gravity_; }
    LayoutParameter* clone() const override;

private:
    LinearGravity gravity_ = LinearGravity::NONE;
};

class RelativeLayoutParameter : public LayoutParameter {
public:
    enum class RelativeAlign {
        NONE,
        PARENT_TOP_LEFT,
        PARENT_TOP_CENTER_HORIZONTAL,
        PARENT_TOP_RIGHT,
        PARENT_LEFT_CENTER_VERTICAL,
        CENTER_IN_PARENT,
        PARENT_RIGHT_CENTER_VERTICAL,
        PARENT_LEFT_BOTTOM,
        PARENT_BOTTOM_CENTER_HORIZONTAL,
        PARENT_RIGHT_BOTTOM,
        LOCATION_ABOVE_LEFTALIGN,
        LOCATION_ABOVE_CENTER,
        LOCATION_ABOVE_RIGHTALIGN,
        LOCATION_LEFT_OF_TOPALIGN,
        LOCATION_LEFT_OF_CENTER,
        LOCATION_LEFT_OF_BOTTOMALIGN,
        LOCATION_RIGHT_OF_TOPALIGN,
        LOCATION_RIGHT_OF_CENTER,
        LOCATION_RIGHT_OF_BOTTOMALIGN,
        LOCATION_BELOW_LEFTALIGN,
        LOCATION_BELOW_CENTER,
        LOCATION_BELOW_RIGHTALIGN
    };
    static RelativeLayoutParameter* create();
    Type getLayoutType() const override { return Type::RELATIVE; }
    void setAlign(RelativeAlign a);
    RelativeAlign getAlign() const { return align_; }
    void setRelativeToWidgetName(const std::string& name);
    const std::string& getRelativeToWidgetName() const { return relativeTo_; }
    void setRelativeName(const std::string& name);
    const std::string& getRelativeName() const { return relativeName_; }
    LayoutParameter* clone() const override;

private:
    RelativeAlign align_ = RelativeAlign::NONE;
    std::string relativeTo_, relativeName_;
};

// Rules of the layout pass run by Helper::doLayout (edge pinning, percent position, stretch).
struct LayoutRule {
    bool pinLeft = false, pinRight = false, pinTop = false, pinBottom = false;
    float left = 0, right = 0, top = 0, bottom = 0;
    bool usePercentX = false, usePercentY = false;
    float percentX = 0, percentY = 0;
    bool usePercentWidth = false, usePercentHeight = false;
    float percentWidth = 0, percentHeight = 0;
    bool stretchWidth = false, stretchHeight = false;
    bool any() const {
        return pinLeft || pinRight || pinTop || pinBottom || usePercentX || usePercentY || usePercentWidth ||
               usePercentHeight || stretchWidth || stretchHeight;
    }
};

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;

    void addTouchEventListener(const TouchCallback& cb) { touchCallback_ = cb; }
    void addClickEventListener(const ClickCallback& cb) { clickCallback_ = cb; }

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // false: no touches and bright false; true: bright true.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    // Whether the widget is currently following a touch.
    bool isPressed() const { return tracking_; }

    // Content follows the image (true) or keeps the size that was set.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    void setContentSize(const Size& size) override;

    void setLayoutParameter(LayoutParameter* p);
    LayoutParameter* getLayoutParameter() const { return layoutParameter_; }
    void setLayoutRule(const LayoutRule& r) { layoutRule_ = r; }
    const LayoutRule& getLayoutRule() const { return layoutRule_; }

    // Deep copy: kind, properties, children (names, tags), layout parameters and widget callbacks;
    // not actions, timers or raw listeners. Autoreleased.
    Widget* clone() const;

    // (0, 0, w, h) in node space contains the world point, edges included.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Every clipping ancestor contains the point.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
    // Visible itself and through all ancestors.
    bool isVisibleInTree() const;
    // Whether the widget clips its children (clipping layouts and the scroll containers).
    virtual bool isClippingEnabledForTouch() const { return false; }

    // Called on a scroll container ancestor with its descendants' touch events.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    // The container took the gesture over: the release becomes CANCELED.
    void markTouchStolen() { touchStolen_ = true; }

    void onEnter() override;
    void onExit() override;
    std::string describeKind() const override;
    void describe(std::string& out) const override;

    // For layouts: a child's parameter or size changed.
    virtual void onChildLayoutChanged() {}
    // Tells the parent layout that this widget's size or layout parameter changed.
    void notifyParentLayout();

protected:
    Widget();
    virtual Widget* createCloneInstance() const;
    // Copies the kind's own properties (texture files, texts, percent...) into a fresh clone.
    virtual void copySpecialProperties(const Widget* source);
    virtual void copyClonedWidgetChildren(const Widget* source);
    void copyProperties(const Widget* source);
    // Look changes (pressed, disabled, normal).
    virtual void onPressStateChanged() {}
    virtual void onSizeChanged() {}

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    void dispatchTouchEvent(TouchEventType type);
    void propagateToContainers(TouchEventType type, Touch* touch);

    bool ignoreSize_ = false;

private:
    void registerListener();
    void unregisterListener();

    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool swallow_ = true;
    bool tracking_ = false;
    bool touchStolen_ = false;
    TouchListener* listener_ = nullptr;
    LayoutParameter* layoutParameter_ = nullptr;
    LayoutRule layoutRule_;
};

}  // namespace ui
}  // namespace engine
