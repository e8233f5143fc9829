// The node tree: identity, children kept in (z, arrival) order, transform and geometry, look,
// life cycle (enter/exit/cleanup), and the node's own actions, timers and update.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Types.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class EventListener;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // ---- tree and identity
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();   // with cleanup
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void removeFromParent();    // with cleanup
    virtual void removeFromParentAndCleanup(bool cleanup);

    // Children in (local z, arrival) order. Virtual so that containers which keep their items in
    // an inner node (scroll views) show those items to every walk through a Node*; the node's own
    // enter/exit and cleanup passes use the real children.
    virtual const RefVector<Node>& getChildren() const { return children_; }
    virtual std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Direct children only; the first match in children order, or null.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    template <class T>
    T getChildByName(const std::string& name) const {
        return dynamic_cast<T>(getChildByName(name));
    }
    template <class T>
    T getChildByTag(int tag) const {
        return dynamic_cast<T>(getChildByTag(tag));
    }
    // The scene this node belongs to (itself when it is one), or null.
    Scene* getScene() const;

    virtual void setTag(int tag) { tag_ = tag; }
    virtual int getTag() const { return tag_; }
    virtual void setName(const std::string& name) { name_ = name; }
    virtual const std::string& getName() const { return name_; }
    // A new z re-sorts the child after its equal-z siblings; an unchanged z does nothing.
    virtual void setLocalZOrder(int z);
    virtual int getLocalZOrder() const { return localZ_; }

    // ---- transform and geometry
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    virtual void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    virtual void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return getPosition().x; }
    float getPositionY() const { return getPosition().y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    virtual const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    virtual void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    virtual bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setScale(float s) { setScale(s, s); }
    virtual void setScale(float sx, float sy);
    virtual void setScaleX(float sx) { setScale(sx, scaleY_); }
    virtual void setScaleY(float sy) { setScale(scaleX_, sy); }
    virtual float getScale() const { return scaleX_; }
    virtual float getScaleX() const { return scaleX_; }
    virtual float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees) { rotation_ = degrees; }   // clockwise
    virtual float getRotation() const { return rotation_; }
    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return contentSize_; }

    // Box of (0, 0, w, h) through node-to-parent, in parent coordinates.
    virtual Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(const Vec2& p) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& p) const;   // p relative to the anchor
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // ---- look
    virtual void setVisible(bool visible) { visible_ = visible; }
    virtual bool isVisible() const { return visible_; }
    virtual void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    virtual std::uint8_t getOpacity() const { return opacity_; }
    // Own opacity × parent's displayed opacity / 255 when the parent cascades.
    virtual std::uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color) { color_ = color; }
    virtual const Color3B& getColor() const { return color_; }
    virtual Color3B getDisplayedColor() const;
    virtual void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    virtual bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    virtual bool isCascadeColorEnabled() const { return cascadeColor_; }

    // ---- life cycle
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops all actions and unschedules all timers and the update, recursively.
    virtual void cleanup();
    virtual void update(float dt);
    // Pauses / resumes this node's timers, update, actions and listeners (not its children).
    virtual void pause();
    virtual void resume();
    bool isRunning() const { return running_; }
    // True while one of its own one-by-one touch listeners is live and swallows what it claims:
    // how a modal layer keeps touches from what lies below it.
    bool hasSwallowingTouchListener() const;

    // ---- actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    std::size_t getNumberOfRunningActions() const;

    // ---- update and timers (interval 0 = every frame; repeat = extra calls)
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(Selector selector);
    void schedule(Selector selector, float interval);
    void schedule(Selector selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(Selector selector, float delay);
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(Selector selector);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(Selector selector) const;
    bool isScheduled(const std::string& key) const;

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

    // ---- dumps
    // Kind shown in dumps: the class name without the engine's namespace.
    virtual std::string describeKind() const;
    // Extra fields for dumps (a label's text, a sprite's file), appended to out; none by default.
    virtual void describe(std::string& out) const;

    // Bumped whenever any tree changes shape or order (used to cache traversal orders).
    static std::uint64_t graphVersion();

protected:
    Node();
    // Enter/exit internals: never the virtual pause()/resume(), which games override.
    void resumeOwn();
    void pauseOwn();

private:
    friend class ActionManager;
    friend class EventDispatcher;
    friend class Scheduler;
    void insertChild(Node* child, int z);
    void detachChild(std::size_t index, bool cleanup);
    static void bumpGraph();

    Node* parent_ = nullptr;
    RefVector<Node> children_;
    int localZ_ = 0;
    std::uint64_t arrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    bool ignoreAnchor_ = false;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;

    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
    bool paused_ = false;   // pause() called: what is scheduled or run for it from now on waits too
    int eventOrder_ = -1;   // position in the running scene's draw order (dispatcher's cache)
    std::uint64_t eventOrderPass_ = 0;   // the traversal that set eventOrder_

    // The director's managers keep their state for the node here, so that pausing, resuming
    // and removing a node reach it without a lookup. Set and cleared by the managers only.
    void* actionElement_ = nullptr;      // the action manager's element for the node
    void* schedulerTarget_ = nullptr;    // the scheduler's state for the node
    std::vector<EventListener*> listeners_;   // its scene-graph listeners, registration order
};

// The tree under a node, one node a line, indented by depth: kind, name, tag, position, content
// size, visibility and the node's own description.
std::string dumpTree(const Node* root);

}  // namespace engine
