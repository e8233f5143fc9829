// Scroll containers: the scroll view with its inner container and percent mapping, the list view
// that lays items out eagerly, and the page view. Rules: docs/engine-ui.md ("Scroll containers").
#pragma once
#include <cmath>
#include <functional>

#include "platform/engine/ui/Layout.h"

namespace engine {
namespace ui {

// What the scroll view and the page view share. Their own touches and their descendants' go
// through one gesture: a move of more than kDragThreshold from the start becomes a drag, which
// takes the touch over from the descendant it began on (its release becomes CANCELED).
class DragContainer : public Layout {
public:
    static constexpr float kDragThreshold = 7.0f;

    bool isDragging() const { return dragging_; }
    bool isClippingEnabledForTouch() const override { return true; }
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    DragContainer() = default;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The gesture's steps; delta is the finger's move from the start of the gesture.
    virtual void onGestureBegan() {}
    virtual bool isBeyondDragThreshold(const Vec2& delta) const { return delta.length() > kDragThreshold; }
    virtual void onDragStarted() {}
    virtual void onDragMoved(const Vec2& delta) = 0;
    virtual void onDragEnded() {}

    // Linear progress of a move over a time, one step per frame: exactly 1 at the end.
    struct LinearMove {
        double elapsed = 0, time = 0;
        void start(double t) {
            elapsed = 0;
            time = t;
        }
        float advance(float dt);
    };

private:
    void handleGesture(TouchEventType type, Widget* sender, Touch* touch);

    bool tracking_ = false;
    bool dragging_ = false;
    Vec2 touchStart_;
};

class ScrollView : public DragContainer {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    static ScrollView* create();
    bool init() override;

    virtual void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    Layout* getInnerContainer() const { return inner_; }
    // (max(w, view w), max(h, view h)); the container's top is put at the view's top.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& p);
    const Vec2& getInnerContainerPosition() const;

    // 0 % shows the top, 100 % the bottom; p clamped to [0, 100].
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    // time 0 jumps at once; otherwise a linear move over time, driven by frames.
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void jumpToTop() { jumpToPercentVertical(0); }
    void jumpToBottom() { jumpToPercentVertical(100); }
    void jumpToLeft() { jumpToPercentHorizontal(0); }
    void jumpToRight() { jumpToPercentHorizontal(100); }
    void scrollToTop(float time, bool attenuated) { scrollToPercentVertical(0, time, attenuated); }
    void scrollToBottom(float time, bool attenuated) { scrollToPercentVertical(100, time, attenuated); }
    // The vertical percent the container shows now.
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    bool isAutoScrolling() const { return autoScrolling_; }

    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool) {}
    void setScrollBarEnabled(bool) {}

    // Children live in the inner container.
    using Layout::addChild;
    void addChild(Node* child, int localZOrder) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeChildByTag(int tag, bool cleanup = true) override;
    void removeChildByName(const std::string& name, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void removeAllChildren() override { removeAllChildrenWithCleanup(true); }
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    // The items, not the inner container: walks through a Node* (dumps, Helper::doLayout,
    // re-basing of positions) reach them.
    const RefVector<Node>& getChildren() const override;
    std::size_t getChildrenCount() const override;

    std::string describeKind() const override { return "ScrollView"; }

protected:
    ScrollView() = default;
    Widget* createCloneInstance() const override { return ScrollView::create(); }
    void copySpecialProperties(const Widget* source) override;
    void copyClonedWidgetChildren(const Widget* source) override;
    void onSizeChanged() override;
    Node* layoutTarget() override { return inner_; }
    Size layoutSize() const override;

    void onGestureBegan() override { innerAtStart_ = inner_->getPosition(); }
    void onDragStarted() override { stopAutoScroll(); }
    void onDragMoved(const Vec2& delta) override;
    // Clamp of the container position to the scrollable range.
    Vec2 clampPosition(const Vec2& p) const;
    void startAutoScroll(const Vec2& target, float time, const std::function<void()>& onDone = {});
    void stopAutoScroll();
    virtual void onContainerMoved() {}

    Layout* inner_ = nullptr;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;

private:
    Vec2 innerAtStart_;
    bool autoScrolling_ = false;
    Vec2 autoFrom_, autoTo_;
    LinearMove autoMove_;
    std::function<void()> autoDone_;
};

class ListView : public ScrollView {
public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    static ListView* create();
    bool init() override;
    ~ListView() override;

    // Retained; survives removeAllItems.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return model_; }
    void pushBackDefaultItem();
    void insertDefaultItem(std::size_t index);
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, std::size_t index);
    void removeItem(std::size_t index);
    void removeLastItem();
    void removeAllItems();
    const RefVector<Widget>& getItems() const { return items_; }
    Widget* getItem(std::size_t index) const;
    long getIndex(Widget* item) const { return items_.getIndex(item); }
    void setItemsMargin(float m);
    float getItemsMargin() const { return margin_; }
    void setGravity(Gravity g);
    void setDirection(Direction d) override;
    void refreshView();
    void doLayoutItems();

    void removeChild(Node* child, bool cleanup = true) override;
    // By tag or name too, so the item list never keeps a removed item.
    void removeChildByTag(int tag, bool cleanup = true) override;
    void removeChildByName(const std::string& name, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    std::string describeKind() const override { return "ListView"; }

protected:
    ListView() = default;
    Widget* createCloneInstance() const override { return ListView::create(); }
    void copySpecialProperties(const Widget* source) override;
    void copyClonedWidgetChildren(const Widget* source) override;
    void onSizeChanged() override;
    void onChildLayoutChanged() override { doLayoutItems(); }

private:
    Widget* model_ = nullptr;
    RefVector<Widget> items_;
    float margin_ = 0;
    Gravity gravity_ = Gravity::CENTER_HORIZONTAL;
    bool laying_ = false;
};

class PageView : public DragContainer {
public:
    enum class EventType { TURNING = 0 };
    using PageViewCallback = std::function<void(Ref*, EventType)>;

    static PageView* create();
    bool init() override;

    void addPage(Widget* page);
    void insertPage(Widget* page, int index);
    void removePage(Widget* page);
    void removePageAtIndex(long index);
    void removeAllPages();
    const RefVector<Widget>& getPages() const { return pages_; }
    Widget* getPage(long index) const;
    // Clamped to the page range; the index is set at once, TURNING fires when the scroll settles.
    void scrollToPage(long index);
    void scrollToItem(long index) { scrollToPage(index); }
    // Jumps without an event.
    void setCurrentPageIndex(long index);
    long getCurrentPageIndex() const { return current_; }
    void addEventListener(const PageViewCallback& cb) { callback_ = cb; }
    bool isScrolling() const { return scrolling_; }

    std::string describeKind() const override { return "PageView"; }

    static constexpr float kScrollTime = 0.3f;

protected:
    PageView() = default;
    Widget* createCloneInstance() const override { return PageView::create(); }
    void copySpecialProperties(const Widget* source) override;
    void copyClonedWidgetChildren(const Widget* source) override;
    void onSizeChanged() override;
    // Pages follow the finger horizontally only.
    void onGestureBegan() override { offsetAtStart_ = offset_; }
    bool isBeyondDragThreshold(const Vec2& delta) const override { return std::fabs(delta.x) > kDragThreshold; }
    void onDragStarted() override;
    void onDragMoved(const Vec2& delta) override;
    void onDragEnded() override;

private:
    void layoutPages();
    void settleTo(long index);
    float offsetOf(long index) const;

    RefVector<Widget> pages_;
    long current_ = 0;
    float offset_ = 0;   // x shift of the pages (0 shows page 0)
    PageViewCallback callback_;
    bool scrolling_ = false;
    float offsetAtStart_ = 0;
    float scrollFrom_ = 0, scrollTo_ = 0;
    LinearMove scrollMove_;
};

}  // namespace ui
}  // namespace engine
