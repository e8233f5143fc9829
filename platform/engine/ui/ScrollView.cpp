/*
 * Turns touches into drags and uses them to scroll a container, a list of items or a row of pages.
 * DragContainer feeds its own touches and those passed up from children into handleGesture, which
 * calls hooks that the views override. ScrollView moves an inner container that holds the
 * children; ListView adds an ordered item list and computes the container's size from it. PageView
 * has no inner container and shifts its pages by one common offset. Timed moves run as scheduled
 * callbacks whose progress comes from LinearMove::advance.
 */
#include "platform/engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/EventDispatcher.h"

namespace engine {
namespace ui {

namespace {
// Keys of the scheduled callbacks. Starting and stopping a move must use the same key, or the
// callback keeps running.
const char* const kAutoScrollKey = "ui.ScrollView.autoScroll";
const char* const kPageScrollKey = "ui.PageView.scroll";

// When lo is greater than hi the result is lo.
float clampf(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
}  // namespace

// ---- DragContainer

bool DragContainer::onTouchBegan(Touch* touch, Event* event) {
    // The base decides first whether the touch is claimed. Tracking starts only for a claimed
    // touch, so a refused one leaves the gesture state as it was.
    bool claimed = Widget::onTouchBegan(touch, event);
    if (claimed) handleGesture(TouchEventType::BEGAN, this, touch);
    return claimed;
}

void DragContainer::onTouchMoved(Touch* touch, Event* event) {
    handleGesture(TouchEventType::MOVED, this, touch);
    Widget::onTouchMoved(touch, event);
}

void DragContainer::onTouchEnded(Touch* touch, Event* event) {
    handleGesture(TouchEventType::ENDED, this, touch);
    Widget::onTouchEnded(touch, event);
}

void DragContainer::onTouchCancelled(Touch* touch, Event* event) {
    handleGesture(TouchEventType::CANCELED, this, touch);
    Widget::onTouchCancelled(touch, event);
}

// Entry for touches that began on a child widget. They go through the same state machine as the
// container's own, with the child as sender, so a drag can start on top of a button.
void DragContainer::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!isTouchEnabled() || !isEnabled()) return;
    handleGesture(type, sender, touch);
}

// Follows one gesture from press to release. tracking_ is true from BEGAN until the end, and
// dragging_ only once the finger has passed the drag threshold. Moves and ends without a BEGAN are
// ignored, and a new BEGAN resets whatever state was left.
void DragContainer::handleGesture(TouchEventType type, Widget* sender, Touch* touch) {
    const Vec2 loc = touch->getLocation();
    switch (type) {
        case TouchEventType::BEGAN:
            tracking_ = true;
            dragging_ = false;
            touchStart_ = loc;
            onGestureBegan();
            break;
        case TouchEventType::MOVED:
            if (!tracking_) return;
            if (!dragging_ && isBeyondDragThreshold(loc - touchStart_)) {
                dragging_ = true;
                onDragStarted();
                // Done once, at the moment the drag starts, so the child learns that its touch now
                // belongs to the container. The container does not mark itself.
                if (sender != this) sender->markTouchStolen();
            }
            // The delta is the total distance since the press, not since the last event: a press
            // at (100, 100) that is now at (100, 160) gives (0, 60). Overrides must add it to a
            // position saved at the start.
            if (dragging_) onDragMoved(loc - touchStart_);
            break;
        case TouchEventType::ENDED:
        // Cancelling ends a drag just as lifting the finger does, so onDragEnded runs in both
        // cases. A press that never became a drag ends without it.
        case TouchEventType::CANCELED:
            if (!tracking_) return;
            tracking_ = false;
            if (dragging_) {
                dragging_ = false;
                onDragEnded();
            }
            break;
    }
}

float DragContainer::LinearMove::advance(float dt) {
    elapsed += dt;
    // The small tolerance finishes a move whose summed frame times fall just short of the full
    // time through rounding, saving an extra frame.
    if (time <= 0 || elapsed >= time - 1e-6) return 1;
    return static_cast<float>(std::min(1.0, elapsed / time));
}

// ---- ScrollView

ScrollView* ScrollView::create() { return initAutoreleased(new ScrollView()); }

bool ScrollView::init() {
    if (!Layout::init()) return false;
    inner_ = Layout::create();
    // The qualified call is essential: ScrollView::addChild forwards to inner_ and would add the
    // container to itself.
    Layout::addChild(inner_, 1);
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

void ScrollView::onSizeChanged() {
    // The size can change before init() has created the container.
    if (!inner_) return;
    // Passing the present size again makes the container grow to a larger view and lines up the
    // top edges anew.
    setInnerContainerSize(inner_->getContentSize());
}

Size ScrollView::layoutSize() const { return inner_ ? inner_->getContentSize() : getContentSize(); }

// The container is never smaller than the view on either axis. Its vertical position goes back to
// the top, while the horizontal one is kept within its new limits.
void ScrollView::setInnerContainerSize(const Size& size) {
    const Size view = getContentSize();
    Size s(std::max(size.width, view.width), std::max(size.height, view.height));
    // Has to come before clampPosition, which reads the container's size.
    inner_->setContentSize(s);
    Vec2 p = inner_->getPosition();
    // Lines up the two top edges: a view 100 high with a container 300 high gives y -200.
    p.y = view.height - s.height;
    inner_->setPosition(clampPosition(p));
    onContainerMoved();
}

const Size& ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

// The position is taken as given, without clamping.
void ScrollView::setInnerContainerPosition(const Vec2& p) {
    inner_->setPosition(p);
    onContainerMoved();
}

const Vec2& ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

// The container's lower left corner may lie between view size minus container size and 0 on each
// axis. For a view of 100 and a container of 300 that is -200 to 0; a container that just fills
// the view is held at 0.
Vec2 ScrollView::clampPosition(const Vec2& p) const {
    const Size view = getContentSize();
    const Size in = inner_->getContentSize();
    return Vec2(clampf(p.x, std::min(0.0f, view.width - in.width), 0.0f),
                clampf(p.y, std::min(0.0f, view.height - in.height), 0.0f));
}

// 0 shows the top and 100 the bottom. With a view of 100 and a container of 300, 25 gives y = -200
// * 0.75 = -150. A running timed scroll is stopped first, since its next step would overwrite the
// position.
void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    const float p = clampf(percent, 0, 100);
    const float viewH = getContentSize().height, innerH = inner_->getContentSize().height;
    inner_->setPosition(Vec2(inner_->getPositionX(), (viewH - innerH) * (1 - p / 100)));
    onContainerMoved();
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    const float p = clampf(percent, 0, 100);
    const float viewW = getContentSize().width, innerW = inner_->getContentSize().width;
    // Horizontally 0 is the left end at x 0, so the percentage is used without the inversion of
    // the vertical case: 25 gives -50 for the same sizes.
    inner_->setPosition(Vec2((viewW - innerW) * p / 100, inner_->getPositionY()));
    onContainerMoved();
}

// Moves to the position that jumpToPercentVertical would set, keeping x. A time of 0 or less jumps
// there at once. The last argument has no effect.
void ScrollView::scrollToPercentVertical(float percent, float time, bool) {
    if (time <= 0) {
        jumpToPercentVertical(percent);
        return;
    }
    const float p = clampf(percent, 0, 100);
    const float viewH = getContentSize().height, innerH = inner_->getContentSize().height;
    startAutoScroll(Vec2(inner_->getPositionX(), (viewH - innerH) * (1 - p / 100)), time);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool) {
    if (time <= 0) {
        jumpToPercentHorizontal(percent);
        return;
    }
    const float p = clampf(percent, 0, 100);
    const float viewW = getContentSize().width, innerW = inner_->getContentSize().width;
    startAutoScroll(Vec2((viewW - innerW) * p / 100, inner_->getPositionY()), time);
}

// Inverse of jumpToPercentVertical: y -150 with a range of 200 gives 100 * (1 - 0.75) = 25.
// Content that does not exceed the view reports 0, which also avoids dividing by zero.
float ScrollView::getScrolledPercentVertical() const {
    const float range = inner_->getContentSize().height - getContentSize().height;
    if (range <= 0) return 0;
    return 100 * (1 + inner_->getPositionY() / range);
}

float ScrollView::getScrolledPercentHorizontal() const {
    const float range = inner_->getContentSize().width - getContentSize().width;
    if (range <= 0) return 0;
    return 100 * (-inner_->getPositionX() / range);
}

// Moves the container in a straight line from where it is now to target, which is not clamped
// here. onDone runs only when the move reaches its end; stopping it earlier drops the function
// uncalled.
void ScrollView::startAutoScroll(const Vec2& target, float time, const std::function<void()>& onDone) {
    autoScrolling_ = true;
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    autoMove_.start(time);
    autoDone_ = onDone;
    schedule(
        [this](float dt) {
            const float t = autoMove_.advance(dt);
            inner_->setPosition(autoFrom_ + (autoTo_ - autoFrom_) * t);
            onContainerMoved();
            if (t >= 1) {
                // Copied because stopAutoScroll clears autoDone_. It is called last so that a new
                // scroll started from within it is not stopped again by this one's ending.
                std::function<void()> done = autoDone_;
                stopAutoScroll();
                if (done) done();
            }
        },
        kAutoScrollKey);
}

void ScrollView::stopAutoScroll() {
    if (!autoScrolling_) return;
    autoScrolling_ = false;
    autoDone_ = nullptr;
    unschedule(kAutoScrollKey);
}

// From here on the child methods act on the inner container, so callers see its children as the
// scroll view's own and never meet the container itself.
void ScrollView::addChild(Node* child, int z) { inner_->addChild(child, z); }
void ScrollView::removeChild(Node* child, bool cleanup) {
    // The container must stay: the other methods use inner_ without a null test.
    if (child == inner_) return;
    inner_->removeChild(child, cleanup);
}
void ScrollView::removeChildByTag(int tag, bool cleanup) { inner_->removeChildByTag(tag, cleanup); }
void ScrollView::removeChildByName(const std::string& name, bool cleanup) {
    inner_->removeChildByName(name, cleanup);
}
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { inner_->removeAllChildrenWithCleanup(cleanup); }
Node* ScrollView::getChildByTag(int tag) const { return inner_->getChildByTag(tag); }
Node* ScrollView::getChildByName(const std::string& name) const { return inner_->getChildByName(name); }
const RefVector<Node>& ScrollView::getChildren() const { return inner_->getChildren(); }
std::size_t ScrollView::getChildrenCount() const { return inner_->getChildrenCount(); }

// Drops the part of the movement that the direction does not allow, then clamps, so a drag cannot
// pull the content past its edges.
void ScrollView::onDragMoved(const Vec2& delta) {
    Vec2 d = delta;
    if (direction_ == Direction::VERTICAL) d.x = 0;
    if (direction_ == Direction::HORIZONTAL) d.y = 0;
    if (direction_ == Direction::NONE) d = Vec2();
    inner_->setPosition(clampPosition(innerAtStart_ + d));
    onContainerMoved();
}

void ScrollView::copySpecialProperties(const Widget* source) {
    Layout::copySpecialProperties(source);
    auto* v = dynamic_cast<const ScrollView*>(source);
    if (!v) return;
    direction_ = v->direction_;
    bounce_ = v->bounce_;
    // Set directly, not through setInnerContainerSize, which would return the copy to the top. The
    // source's scroll position is thus kept.
    inner_->setContentSize(v->inner_->getContentSize());
    inner_->setPosition(v->inner_->getPosition());
}

void ScrollView::copyClonedWidgetChildren(const Widget* source) {
    auto* v = dynamic_cast<const ScrollView*>(source);
    // Only the container's children are cloned, since init() has already given the copy a
    // container; the copy's addChild puts them into it.
    if (v) addClonedChildren(v->inner_, this);
}

// ---- ListView

ListView* ListView::create() { return initAutoreleased(new ListView()); }

bool ListView::init() {
    if (!ScrollView::init()) return false;
    return true;
}

ListView::~ListView() {
    // Gives up the reference held since setItemModel.
    if (model_) model_->release();
}

void ListView::setItemModel(Widget* model) {
    if (model == model_) return;
    assignRetained(model_, model);
}

void ListView::pushBackDefaultItem() {
    if (!model_) return;
    // The model itself is never shown; each default item is a new clone of it.
    pushBackCustomItem(model_->clone());
}

void ListView::insertDefaultItem(std::size_t index) {
    if (!model_) return;
    insertCustomItem(model_->clone(), index);
}

void ListView::pushBackCustomItem(Widget* item) { insertCustomItem(item, items_.size()); }

// items_ decides the order on screen, while the item's z and tag are passed on unchanged. An index
// past the end appends.
void ListView::insertCustomItem(Widget* item, std::size_t index) {
    if (!item) return;
    index = std::min(index, items_.size());
    items_.insert(index, item);
    // Holds back layout requests that the attaching may cause, so the items are laid out once,
    // after the list and the container agree.
    laying_ = true;
    inner_->Widget::addChild(item, item->getLocalZOrder(), item->getTag());
    laying_ = false;
    doLayoutItems();
}

void ListView::removeItem(std::size_t index) {
    if (index >= items_.size()) return;
    removeChild(items_.at(index), true);
}

void ListView::removeLastItem() {
    if (!items_.empty()) removeItem(items_.size() - 1);
}

void ListView::removeAllItems() { removeAllChildrenWithCleanup(true); }

Widget* ListView::getItem(std::size_t index) const { return index < items_.size() ? items_.at(index) : nullptr; }

void ListView::removeChild(Node* child, bool cleanup) {
    // The list entry goes first, while the container still has the child. Children that are not
    // widgets are never in the list.
    if (auto* w = dynamic_cast<Widget*>(child)) items_.eraseObject(w);
    ScrollView::removeChild(child, cleanup);
    doLayoutItems();
}

// Looks the child up and goes through removeChild, because the base version would take it from the
// container and leave its entry in items_.
void ListView::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void ListView::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    items_.clear();
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    // With no items the total is 0, so this brings the container back to the size of the view.
    doLayoutItems();
}

void ListView::setItemsMargin(float m) {
    margin_ = m;
    doLayoutItems();
}

void ListView::setGravity(Gravity g) {
    gravity_ = g;
    doLayoutItems();
}

void ListView::setDirection(Direction d) {
    ScrollView::setDirection(d);
    doLayoutItems();
}

void ListView::refreshView() { doLayoutItems(); }

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    doLayoutItems();
}

// Works in two passes: the first adds up the items' scaled lengths and sizes the container, the
// second places the items. HORIZONTAL gives a row from the left; any other direction gives a
// column from the top. Sizing goes through setInnerContainerSize, so each layout also returns the
// vertical position to the top.
void ListView::doLayoutItems() {
    // laying_ stops calls that come back here while the container is resized or items are moved.
    // inner_ is still null if the size changes early in init().
    if (laying_ || !inner_) return;
    laying_ = true;
    const Size view = getContentSize();
    const bool horizontal = direction_ == Direction::HORIZONTAL;
    float total = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Size s = items_.at(i)->getContentSize();
        total += (horizontal ? s.width * std::fabs(items_.at(i)->getScaleX())
                             : s.height * std::fabs(items_.at(i)->getScaleY()));
        // The margin lies between items only: three items of height 40 with margin 10 need 140.
        if (i > 0) total += margin_;
    }
    Size inner = horizontal ? Size(total, view.height) : Size(view.width, total);
    setInnerContainerSize(inner);
    // Read back because the container may have been enlarged to the view. Starting from its real
    // height keeps a short list at the top.
    const Size in = inner_->getContentSize();
    float cursor = horizontal ? 0 : in.height;
    for (Widget* item : items_) {
        const Size s = item->getContentSize();
        const float w = s.width * std::fabs(item->getScaleX()), h = s.height * std::fabs(item->getScaleY());
        const Vec2 a = item->getAnchorPoint();
        if (!horizontal) {
            float x = in.width / 2 + w * (a.x - 0.5f);
            if (gravity_ == Gravity::LEFT) x = w * a.x;
            if (gravity_ == Gravity::RIGHT) x = in.width - w * (1 - a.x);
            // For the three items above, with anchor 0.5 in a container 140 high, the y positions
            // are 120, 70 and 20, and the last item ends at the bottom edge.
            item->setPosition(Vec2(x, cursor - h * (1 - a.y)));
            cursor -= h + margin_;
        } else {
            // A row uses only the TOP and BOTTOM gravities and centres for the others, as a column
            // does with LEFT and RIGHT.
            float y = in.height / 2 + h * (a.y - 0.5f);
            if (gravity_ == Gravity::BOTTOM) y = h * a.y;
            if (gravity_ == Gravity::TOP) y = in.height - h * (1 - a.y);
            item->setPosition(Vec2(cursor + w * a.x, y));
            cursor += w + margin_;
        }
    }
    laying_ = false;
}

void ListView::copySpecialProperties(const Widget* source) {
    ScrollView::copySpecialProperties(source);
    auto* v = dynamic_cast<const ListView*>(source);
    if (!v) return;
    // The copy shares the source's model instead of cloning it.
    setItemModel(v->model_);
    margin_ = v->margin_;
    gravity_ = v->gravity_;
}

void ListView::copyClonedWidgetChildren(const Widget* source) {
    auto* v = dynamic_cast<const ListView*>(source);
    if (!v) return;
    // Follows items_ so that the order is kept; each push also registers the clone as an item and
    // lays the list out with the margin and gravity in force.
    for (Widget* item : v->items_) pushBackCustomItem(item->clone());
}

// ---- PageView

PageView* PageView::create() { return initAutoreleased(new PageView()); }

bool PageView::init() {
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

// The shift that brings a page to the left edge of the view: with pages 300 wide, page 2 needs
// -600.
float PageView::offsetOf(long index) const { return -static_cast<float>(index) * getContentSize().width; }

// Puts page i at i * width + offset_, so changing offset_ and calling this moves all pages
// together. With width 300 and offset -600, page 2 is at 0 and page 1 at -300, outside the view.
void PageView::layoutPages() {
    const float w = getContentSize().width;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Widget* p = pages_.at(i);
        const Size s = p->getContentSize();
        const Vec2 a = p->getAnchorPoint();
        p->setPosition(Vec2(static_cast<float>(i) * w + offset_ + s.width * a.x, s.height * a.y));
    }
}

void PageView::onSizeChanged() {
    for (Widget* p : pages_) p->setContentSize(getContentSize());
    // Offsets depend on the width, so the old one no longer fits; the view goes straight to the
    // current page.
    offset_ = offsetOf(current_);
    layoutPages();
}

void PageView::addPage(Widget* page) { insertPage(page, static_cast<int>(pages_.size())); }

void PageView::insertPage(Widget* page, int index) {
    // A page already present is ignored, so it cannot be listed twice.
    if (!page || pages_.contains(page)) return;
    index = std::max(0, std::min(index, static_cast<int>(pages_.size())));
    pages_.insert(static_cast<std::size_t>(index), page);
    // Before the view has a width the page keeps its own size; onSizeChanged gives it the view's
    // size later.
    if (getContentSize().width > 0) page->setContentSize(getContentSize());
    Widget::addChild(page, page->getLocalZOrder(), page->getTag());
    layoutPages();
}

void PageView::removePage(Widget* page) {
    long i = pages_.getIndex(page);
    if (i < 0) return;
    pages_.erase(static_cast<std::size_t>(i));
    Widget::removeChild(page, true);
    // Removing the last of three pages while it is current makes page 1 current. With no pages
    // left the index is 0, not -1.
    if (current_ >= static_cast<long>(pages_.size())) current_ = std::max(0L, static_cast<long>(pages_.size()) - 1);
    offset_ = offsetOf(current_);
    layoutPages();
}

void PageView::removePageAtIndex(long index) {
    if (index >= 0 && index < static_cast<long>(pages_.size())) removePage(pages_.at(static_cast<std::size_t>(index)));
}

void PageView::removeAllPages() {
    while (!pages_.empty()) removePage(pages_.back());
}

Widget* PageView::getPage(long index) const {
    return index >= 0 && index < static_cast<long>(pages_.size()) ? pages_.at(static_cast<std::size_t>(index))
                                                                  : nullptr;
}

// Shows the page at once. It ends a running scroll and, unlike scrollToPage, does not call the
// page callback.
void PageView::setCurrentPageIndex(long index) {
    if (pages_.empty()) return;
    index = std::max(0L, std::min(index, static_cast<long>(pages_.size()) - 1));
    unschedule(kPageScrollKey);
    scrolling_ = false;
    current_ = index;
    offset_ = offsetOf(index);
    layoutPages();
}

void PageView::scrollToPage(long index) {
    if (pages_.empty()) return;
    index = std::max(0L, std::min(index, static_cast<long>(pages_.size()) - 1));
    settleTo(index);
}

// Slides from the present offset to the page. current_ changes at the start, so it already names
// the target while the pages are still moving. The callback also runs when the slide returns to
// the page it came from.
void PageView::settleTo(long index) {
    current_ = index;
    scrolling_ = true;
    scrollFrom_ = offset_;
    scrollTo_ = offsetOf(index);
    scrollMove_.start(kScrollTime);
    schedule(
        [this](float dt) {
            const float t = scrollMove_.advance(dt);
            offset_ = scrollFrom_ + (scrollTo_ - scrollFrom_) * t;
            layoutPages();
            if (t >= 1) {
                scrolling_ = false;
                // Ended before the callback runs, so a scroll that the callback starts under the
                // same key is not cancelled afterwards.
                unschedule(kPageScrollKey);
                if (callback_) {
                    // The callback may replace callback_ or let go of the view; the local copy and
                    // the guard cover the time of the call.
                    RefGuard guard(this);
                    PageViewCallback cb = callback_;
                    cb(this, EventType::TURNING);
                }
            }
        },
        kPageScrollKey);
}

// A slide still running would overwrite the offset set by the finger. Its callback does not run
// for the interrupted slide.
void PageView::onDragStarted() {
    unschedule(kPageScrollKey);
    scrolling_ = false;
}

void PageView::onDragMoved(const Vec2& delta) {
    // Limits the drag to the range from the first page to the last; without pages both ends are 0.
    const float minOffset = offsetOf(std::max(0L, static_cast<long>(pages_.size()) - 1));
    offset_ = clampf(offsetAtStart_ + delta.x, minOffset, 0);
    layoutPages();
}

void PageView::onDragEnded() {
    // A drag of more than a quarter page turns to the neighbour in its direction.
    const float w = getContentSize().width;
    // Measured from the current page's resting offset, not from where the drag began. With width
    // 400 on page 1 (-400), an offset of -530 gives -130, beyond -100, and turns to page 2; -350
    // gives 50 and slides back. However long the drag, it turns one page at most.
    const float moved = offset_ - offsetOf(current_);
    long target = current_;
    if (w > 0 && moved < -w / 4) target = current_ + 1;
    if (w > 0 && moved > w / 4) target = current_ - 1;
    target = std::max(0L, std::min(target, static_cast<long>(pages_.size()) - 1));
    if (!pages_.empty()) settleTo(target);
}

void PageView::copySpecialProperties(const Widget* source) {
    Layout::copySpecialProperties(source);
    auto* v = dynamic_cast<const PageView*>(source);
    if (!v) return;
    current_ = v->current_;
    callback_ = v->callback_;
}

void PageView::copyClonedWidgetChildren(const Widget* source) {
    auto* v = dynamic_cast<const PageView*>(source);
    if (!v) return;
    for (Widget* p : v->pages_) addPage(p->clone());
    // Needed after the pages are added: it checks the index against them and sets offset_, which
    // copySpecialProperties leaves alone.
    setCurrentPageIndex(v->current_);
}

}  // namespace ui
}  // namespace engine
