/*
 * Implements the scene tree: parents hold references to their children, while children point back
 * with a plain pointer. Children stay sorted by z and then arrival, and entering, leaving and
 * cleanup travel down from parent to child. Those callbacks may change the tree, so the walks run
 * over held snapshots and check the parent again where it matters. Actions, timers and listeners
 * live in the Director's shared managers, are registered under the node, and are paused while it
 * is off the stage. Geometry, opacity and colour are worked out through the parents on request,
 * without caching.
 */
#include "platform/engine/Node.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <unordered_set>

#include "platform/android/log.h"
#include "platform/engine/Action.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/numbers.h"

namespace engine {
namespace {

// Bumped whenever a child is inserted or detached and when a node is destroyed, so comparing two
// readings tells whether the tree may have changed.
std::uint64_t g_graphVersion = 1;
// One counter for all parents. Changing a node's z gives it a new arrival, so it goes behind
// siblings already at that z in the list.
std::uint64_t g_arrival = 0;

// The children of a node, held, for a walk whose callbacks may change them. The buffers are
// reused, so walking (entering, leaving, cleaning up) a big tree allocates nothing.
class ChildrenSnapshot {
public:
    // Takes a used buffer, with its capacity, when one is free. Walks nest, a child's inside its
    // parent's, so each open snapshot needs its own buffer. Every child is retained so that a
    // callback removing it cannot free it before the walk gets there.
    explicit ChildrenSnapshot(const RefVector<Node>& children) {
        auto& pool = freeBuffers();
        if (!pool.empty()) {
            items_ = std::move(pool.back());
            pool.pop_back();
        }
        items_.assign(children.begin(), children.end());
        for (Node* c : items_) c->retain();
    }
    ~ChildrenSnapshot() {
        for (Node* c : items_) c->release();
        items_.clear();
        freeBuffers().push_back(std::move(items_));
    }
    ChildrenSnapshot(const ChildrenSnapshot&) = delete;
    ChildrenSnapshot& operator=(const ChildrenSnapshot&) = delete;
    std::vector<Node*>::const_iterator begin() const { return items_.begin(); }
    std::vector<Node*>::const_iterator end() const { return items_.end(); }

private:
    static std::vector<std::vector<Node*>>& freeBuffers() {
        // One pool per thread, so no locking is needed.
        thread_local std::vector<std::vector<Node*>> pool;
        return pool;
    }
    std::vector<Node*> items_;
};

}  // namespace

std::uint64_t Node::graphVersion() { return g_graphVersion; }
void Node::bumpGraph() { ++g_graphVersion; }

Node::Node() = default;

Node* Node::create() {
    return initAutoreleased(new Node);
}

bool Node::init() { return true; }

Node::~Node() {
    // Children held elsewhere outlive this node, and their parent pointers would dangle if not
    // cleared here.
    for (Node* c : children_) c->parent_ = nullptr;
    children_.clear();
    Director* d = Director::getInstance();
    // The managers know this node as a target and must forget it before its memory goes; the
    // update callback, for one, captures a plain this.
    d->getActionManager()->removeAllActionsFromTarget(this);
    d->getScheduler()->unscheduleAllForTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
    bumpGraph();
}

// ---- tree

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    // A child has to be removed from its old parent first; otherwise the call only logs a warning
    // and changes nothing.
    if (child->parent_) {
        android::logPrint(android::LOG_WARN, "engine", "addChild: the child already has a parent");
        return;
    }
    if (child == this) return;
    // Linked before onEnter runs, so the child can already reach its parent and scene from there.
    insertChild(child, localZOrder);
    if (running_) {
        RefGuard hold(child);
        child->onEnter();
        // onEnter may have removed the child or taken this node off the stage, so both are checked
        // before the second notice.
        if (child->parent_ == this && running_) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the add, so that the child's onEnter already sees the tag.
    child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    child->localZ_ = z;
    child->arrival_ = ++g_arrival;
    // Sorted by (z, arrival): a newcomer goes after every sibling of equal or lower z.
    const auto& v = children_.data();
    // Binary search for the first sibling with a higher z. With z values 0, 0, 1, 2 and a new z of
    // 1, mid 2 moves lo to 3, mid 3 moves hi to 3, and the child goes in at 3, after its equal.
    std::size_t lo = 0, hi = v.size();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (v[mid]->localZ_ <= z) lo = mid + 1;
        else hi = mid;
    }
    children_.insert(lo, child);
    child->parent_ = this;
    bumpGraph();
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = children_.at(index);
    // The child list may hold the last reference; the guard keeps the child alive until the
    // bookkeeping is done.
    RefGuard hold(child);
    // The exit callbacks and cleanup run while the child is still attached, so they can still use
    // its parent.
    if (running_ && child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The callbacks may have changed the children: look the child up again.
    long at = children_.getIndex(child);
    // The index is -1 when a callback has already removed the child, and then there is nothing
    // left to unlink.
    if (at >= 0 && child->parent_ == this) {
        child->parent_ = nullptr;
        children_.erase(static_cast<std::size_t>(at));
        bumpGraph();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    long at = children_.getIndex(child);
    if (at >= 0) detachChild(static_cast<std::size_t>(at), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    if (children_.empty()) return;
    ChildrenSnapshot copy(children_);
    for (Node* c : copy) {
        // An earlier sibling's callback may have removed or moved this child, which must then not
        // be told to exit here.
        if (c->parent_ != this) continue;
        if (running_ && c->running_) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
    }
    // Detach in one sweep (one by one would be quadratic in the number of children); children
    // added by the callbacks above stay.
    std::unordered_set<Node*> gone(copy.begin(), copy.end());
    // Survivors are copied in list order, so the new list is still sorted.
    RefVector<Node> keep;
    for (Node* c : children_) {
        if (gone.count(c)) c->parent_ = nullptr;
        else keep.pushBack(c);
    }
    // The snapshot still holds the removed children, so dropping the old list does not destroy
    // them while children_ is being replaced.
    children_ = std::move(keep);
    bumpGraph();
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Searches direct children only; where several share a tag, the first in z and arrival order
    // is returned.
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Null when the topmost ancestor is not a Scene, as in a subtree that has not been added to
    // one yet.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    if (!parent_) {
        // The value is kept for later: addChild(child) without a z uses it.
        localZ_ = z;
        return;
    }
    Node* p = parent_;
    // Erasing drops the parent's reference, which may be the last, before insertChild takes a new
    // one. The move sends no exit or enter callbacks.
    RefGuard hold(this);
    long at = p->children_.getIndex(this);
    p->children_.erase(static_cast<std::size_t>(at));
    p->insertChild(this, z);
}

// ---- geometry

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}
void Node::setContentSize(const Size& size) { contentSize_ = size; }

Vec2 Node::getAnchorPointInPoints() const {
    const Vec2& a = getAnchorPoint();
    const Size& s = getContentSize();
    // The anchor is a fraction of the content size: (0.5, 0.5) on a 100x40 node gives (50, 20).
    return Vec2(a.x * s.width, a.y * s.height);
}

AffineTransform Node::getNodeToParentTransform() const {
    // Degrees to radians. With the signs below, a positive angle turns clockwise where y points
    // up: at 90 degrees, (1, 0) goes to (0, -1).
    const double rad = getRotation() * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(rad));
    const float s = static_cast<float>(std::sin(rad));
    const float sx = getScaleX(), sy = getScaleY();
    AffineTransform t;
    t.a = c * sx;
    t.b = -s * sx;
    t.c = s * sy;
    t.d = c * sy;
    Vec2 a = getAnchorPointInPoints();
    Vec2 pos = getPosition();
    // With the flag set, the position places the node's (0, 0) corner instead of its anchor, as
    // long as the node is neither scaled nor rotated.
    if (isIgnoreAnchorPointForPosition()) pos += a;
    // Chooses the translation that lands the anchor on the position. A 100x40 node scaled by 2
    // with a centred anchor at (200, 100) gets tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 20 = 60.
    t.tx = pos.x - (t.a * a.x + t.c * a.y);
    t.ty = pos.y - (t.b * a.x + t.d * a.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform goes in front of the result so far, so the node's own applies
    // first and the root's last. The cost grows with depth on every call.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToWorldSpace(const Vec2& p) const { return getNodeToWorldTransform().apply(p); }
Vec2 Node::convertToNodeSpace(const Vec2& w) const { return getWorldToNodeTransform().apply(w); }
// The AR variants measure from the anchor, so (0, 0) converts to the anchor's place in the world.
Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const { return convertToWorldSpace(p + getAnchorPointInPoints()); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& w) const { return convertToNodeSpace(w) - getAnchorPointInPoints(); }
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

Rect Node::getBoundingBox() const {
    const Size& s = getContentSize();
    return getNodeToParentTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

// ---- look

std::uint8_t Node::getDisplayedOpacity() const {
    // Goes up recursively until a parent does not cascade. Integer division rounds down: 128 under
    // a parent shown at 128 gives 16384 / 255 = 64.
    if (parent_ && parent_->isCascadeOpacityEnabled())
        return static_cast<std::uint8_t>(getOpacity() * parent_->getDisplayedOpacity() / 255);
    return getOpacity();
}

Color3B Node::getDisplayedColor() const {
    if (parent_ && parent_->isCascadeColorEnabled()) {
        Color3B p = parent_->getDisplayedColor();
        const Color3B& c = getColor();
        return Color3B(static_cast<std::uint8_t>(c.r * p.r / 255), static_cast<std::uint8_t>(c.g * p.g / 255),
                       static_cast<std::uint8_t>(c.b * p.b / 255));
    }
    return getColor();
}

// ---- life cycle

void Node::onEnter() {
    // Set before the children enter, so a child added from one of their callbacks is entered by
    // addChild at once. The running_ test in the loop then keeps such a child from entering twice.
    running_ = true;
    resumeOwn();
    ChildrenSnapshot copy(children_);
    for (Node* c : copy)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    ChildrenSnapshot copy(children_);
    for (Node* c : copy)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    ChildrenSnapshot copy(children_);
    for (Node* c : copy)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    ChildrenSnapshot copy(children_);
    // Children leave first, while this node still counts as running.
    for (Node* c : copy)
        if (c->parent_ == this && c->running_) c->onExit();
    // Timers and actions are only paused here, and onEnter resumes them; cleanup is what removes
    // them.
    pauseOwn();
    running_ = false;
}

// Drops the actions and timers of the whole subtree. Event listeners are not touched here.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    ChildrenSnapshot copy(children_);
    for (Node* c : copy) c->cleanup();
}

void Node::update(float) {}

void Node::pauseOwn() {
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resumeOwn() {
    // onEnter comes through here too, so an earlier pause() does not survive leaving and
    // re-entering the stage.
    paused_ = false;
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

void Node::pause() {
    pauseOwn();
    // Remembered so that actions and timers added later also start paused. Children are not paused
    // with the node.
    paused_ = true;
}

void Node::resume() { resumeOwn(); }

// ---- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node off the stage waits, paused, until onEnter resumes it.
    getActionManager()->addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) { return getActionManager()->getActionByTag(tag, this); }
std::size_t Node::getNumberOfRunningActions() const { return getActionManager()->getNumberOfRunningActionsInTarget(this); }

// ---- scheduling

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    getScheduler()->scheduleUpdate(SchedulerTarget(this), priority, !running_ || paused_,
                                   [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::schedule(Selector s) { schedule(s, 0.0f, REPEAT_FOREVER, 0.0f); }
void Node::schedule(Selector s, float interval) { schedule(s, interval, REPEAT_FOREVER, 0.0f); }
void Node::schedule(Selector s, float interval, unsigned int repeat, float delay) {
    getScheduler()->schedule(s, this, interval, repeat, delay, !running_ || paused_);
}
// A repeat count of 0 means a single run, after the delay.
void Node::scheduleOnce(Selector s, float delay) { schedule(s, 0.0f, 0, delay); }

// std::function objects cannot be compared, so the key is what identifies the callback to
// unschedule and isScheduled.
void Node::schedule(const std::function<void(float)>& cb, const std::string& key) {
    schedule(cb, 0.0f, REPEAT_FOREVER, 0.0f, key);
}
void Node::schedule(const std::function<void(float)>& cb, float interval, const std::string& key) {
    schedule(cb, interval, REPEAT_FOREVER, 0.0f, key);
}
void Node::schedule(const std::function<void(float)>& cb, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    getScheduler()->schedule(cb, SchedulerTarget(this), interval, repeat, delay, !running_ || paused_, key);
}
void Node::scheduleOnce(const std::function<void(float)>& cb, float delay, const std::string& key) {
    schedule(cb, 0.0f, 0, delay, key);
}

void Node::unschedule(Selector s) { getScheduler()->unschedule(s, this); }
void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, SchedulerTarget(this)); }
void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(SchedulerTarget(this)); }
bool Node::isScheduled(Selector s) const { return getScheduler()->isScheduled(s, const_cast<Node*>(this)); }
bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, SchedulerTarget(const_cast<Node*>(this)));
}

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }
EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

// ---- dumps

bool Node::hasSwallowingTouchListener() const {
    for (const EventListener* l : listeners_) {
        // This test must come before the static_cast below, which holds only for one-by-one touch
        // listeners.
        if (l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
        if (l->isRegistered() && l->isEnabled() && !l->isPaused() && static_cast<const TouchListener*>(l)->isSwallowTouches())
            return true;
    }
    return false;
}

std::string Node::describeKind() const {
    int status = 0;
    // typeid on the object gives its dynamic type, so a subclass shows its own name. The demangled
    // text is allocated with malloc and must be freed; on failure the mangled name is used and
    // free gets null, which is allowed.
    char* s = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && s ? s : typeid(*this).name();
    std::free(s);
    const std::string prefix = "engine::";
    // Removes only a leading prefix, so engine::Menu becomes Menu while names from other
    // namespaces stay whole.
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    return name;
}

void Node::describe(std::string&) const {}

namespace {
// A node's text as one dump line shows it: control characters (a NUL in a player's name, a line
// break) are written as escapes, so the line neither ends early nor splits.
void appendShown(const std::string& text, std::string& out) {
    for (char c : text) {
        // Where plain char is signed, UTF-8 bytes above 0x7f are negative and would pass the <
        // 0x20 test; as unsigned they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (u < 0x20 || u == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else out += c;
    }
}

// Writes the node and then its subtree, each level indented by two more spaces. A line looks like:
// Menu "main" tag=7 pos=(0,45) size=(100x40) visible.
void dumpOne(const Node* n, int depth, std::string& out) {
    // Only the numeric part goes through this fixed buffer; names and descriptions, which can be
    // of any length, are appended to the string directly.
    char buf[256];
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += n->describeKind();
    out += " \"";
    appendShown(n->getName(), out);
    out += "\"";
    platform::formatC(buf, sizeof buf, " tag=%d pos=(%g,%g) size=(%gx%g) %s", n->getTag(), n->getPosition().x,
                  n->getPosition().y, n->getContentSize().width, n->getContentSize().height,
                  n->isVisible() ? "visible" : "hidden");
    out += buf;
    std::string extra;
    n->describe(extra);
    if (!extra.empty()) {
        out += " ";
        appendShown(extra, out);
    }
    out += "\n";
    for (const Node* c : n->getChildren()) dumpOne(c, depth + 1, out);
}
}  // namespace

std::string dumpTree(const Node* root) {
    std::string out;
    // A null root gives an empty string.
    if (root) dumpOne(root, 0, out);
    return out;
}

}  // namespace engine
