/*
 * Moves a container node within a fixed-size view by drag or by a set offset, and builds on that a
 * table that keeps cell nodes only for rows in view. The container's position is the shared state:
 * after a drag or an offset change onScrolled() runs, and in the table it calls layoutCells() to
 * recycle cells that left and request those that came in. reloadData() has to run first, since it
 * measures the rows that layout and taps depend on.
 */
#include "platform/engine/ext/TableView.h"

#include <algorithm>

#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Event.h"

namespace engine {
namespace ext {

namespace {
// A hidden ancestor hides the node as well, so the whole parent chain is checked.
bool visibleInTree(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}
}  // namespace

// ---- ScrollView

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return initAutoreleased(new ScrollView(), [&](ScrollView* v) { return v->initWithViewSize(viewSize, container); });
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0, 0));
    viewSize_ = viewSize;
    setContainer(container ? container : Node::create());
    setTouchEnabled(true);
    return true;
}

ScrollView::~ScrollView() {
    if (listener_) {
        // The listener's callbacks capture this, so it must be gone from the dispatcher before the
        // view is.
        getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) Node::removeChild(container_, true);
    container_ = container;
    container_->setIgnoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2(0, 0));
    // Calls the Node version explicitly, because this class's own addChild() puts children into
    // the container.
    Node::addChild(container_, 0);
    container_->setPosition(Vec2(0, 0));
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    // The Node version sets the view's own size; setContentSize() of this class resizes the
    // container.
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    if (container_) container_->setContentSize(size);
}

const Size& ScrollView::getContentSize() const { return container_ ? container_->getContentSize() : viewSize_; }

// For a view 300 high, content of 1000 gives a minimum y of -700, and content of 200 gives 100.
// The container's scale counts towards its size.
Vec2 ScrollView::minContainerOffset() const {
    const Size c = container_->getContentSize();
    return Vec2(viewSize_.width - c.width * container_->getScaleX(), viewSize_.height - c.height * container_->getScaleY());
}

Vec2 ScrollView::clampOffset(const Vec2& o) const {
    // The minimum wins when the content is smaller than the view: it stays at the view's top
    // (the first rows of a short list show at the top).
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // std::max is applied last, which is what lets lo win when it exceeds hi: with lo 100 and hi 0
    // the result is 100 for any offset.
    return Vec2(std::max(lo.x, std::min(hi.x, o.x)), std::max(lo.y, std::min(hi.y, o.y)));
}

// The second argument is ignored and the move is immediate. A bounceable view takes the offset
// unclamped. The delegate is called after onScrolled(), so it finds the table's cells already laid
// out.
void ScrollView::setContentOffset(const Vec2& offset, bool) {
    Vec2 o = bounceable_ ? offset : clampOffset(offset);
    container_->setPosition(o);
    onScrolled();
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

void ScrollView::addChild(Node* child, int z) { container_->addChild(child, z); }

void ScrollView::setTouchEnabled(bool on) {
    if (on == touchEnabled_) return;
    touchEnabled_ = on;
    if (on) {
        listener_ = TouchListener::create();
        // This own reference keeps listener_ usable until touches are switched off or the view is
        // destroyed.
        listener_->retain();
        listener_->setSwallowTouches(true);
        listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
        listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
        listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
        listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
        getEventDispatcher()->addListener(listener_, this);
    } else if (listener_) {
        getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
        listener_ = nullptr;
        tracking_ = dragging_ = false;
    }
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // Follows one touch at a time: a second finger is refused while the first is tracked.
    if (!touchEnabled_ || tracking_ || !isRunning() || !visibleInTree(this)) return false;
    Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(p)) return false;
    tracking_ = true;
    dragging_ = false;
    moved_ = false;
    touchId_ = touch->getID();
    // Moves are measured from this start and not from the previous move, so a drag past the end
    // leaves no drift when the finger returns.
    touchStart_ = touch->getLocation();
    offsetAtStart_ = getContentOffset();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!tracking_ || touch->getID() != touchId_) return;
    Vec2 d = touch->getLocation() - touchStart_;
    // The distance is tested before the direction filter, so a sideways drag on a vertical view
    // also stops the touch from being a tap. moved_ stays set even if the finger comes back to its
    // start.
    if (!moved_ && d.length() > kDragThreshold) {
        moved_ = true;
        dragging_ = true;
    }
    if (!dragging_) return;
    if (direction_ == Direction::VERTICAL) d.x = 0;
    if (direction_ == Direction::HORIZONTAL) d.y = 0;
    if (direction_ == Direction::NONE) d = Vec2();
    // Drags never leave the range.
    Vec2 o = clampOffset(offsetAtStart_ + d);
    container_->setPosition(o);
    onScrolled();
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!tracking_ || touch->getID() != touchId_) return;
    // Cleared before onTap(), so the delegate finds no touch in progress.
    tracking_ = false;
    dragging_ = false;
    if (!moved_) onTap(touch);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (!tracking_ || touch->getID() != touchId_) return;
    tracking_ = false;
    dragging_ = false;
}

// ---- TableViewCell

TableViewCell* TableViewCell::create() {
    return initAutoreleased(new TableViewCell());
}

// ---- TableView

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
    return initAutoreleased(new TableView(), [&](TableView* t) {
        if (!t->initWithViewSize(viewSize, nullptr)) return false;
        t->dataSource_ = dataSource;
        t->setDirection(Direction::VERTICAL);
        return true;
    });
}

TableView::~TableView() = default;

void TableView::setVerticalFillOrder(VerticalFillOrder o) {
    if (o == fillOrder_) return;
    fillOrder_ = o;
    // Before the first load with rows there is no layout to redo.
    if (loadedOnce_) reloadData();
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const {
    if (idx < 0 || static_cast<size_t>(idx) >= positions_.size()) return Vec2();
    if (direction_ == Direction::HORIZONTAL) return Vec2(positions_[static_cast<size_t>(idx)], 0);
    return Vec2(0, positions_[static_cast<size_t>(idx)]);
}

void TableView::recycle(TableViewCell* cell) {
    // Queued before it leaves the container, so the cell has an owner throughout.
    queue_.pushBack(cell);
    container_->removeChild(cell, true);
    cell->reset();
}

void TableView::reloadData() {
    // Every shown cell goes to the reuse queue.
    for (auto& s : shown_) recycle(s.second);
    shown_.clear();
    positions_.clear();
    sizes_.clear();
    const ssize_t n = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
    const bool horizontal = direction_ == Direction::HORIZONTAL;
    // total adds up the extents along the scroll direction; across is the largest extent on the
    // other axis.
    float total = 0, across = 0;
    for (ssize_t i = 0; i < n; ++i) {
        Size s = dataSource_->tableCellSizeForIndex(this, i);
        sizes_.push_back(s);
        total += horizontal ? s.width : s.height;
        across = std::max(across, horizontal ? s.height : s.width);
    }
    float cursor = 0;
    positions_.resize(static_cast<size_t>(n));
    for (ssize_t i = 0; i < n; ++i) {
        const Size& s = sizes_[static_cast<size_t>(i)];
        const float extent = horizontal ? s.width : s.height;
        // The container's y grows upwards, so a top-down list gives its first row the highest
        // position: heights 10, 20 and 30 give 50, 30 and 0. Bottom-up gives 0, 10 and 30.
        if (horizontal || fillOrder_ == VerticalFillOrder::BOTTOM_UP)
            positions_[static_cast<size_t>(i)] = cursor;
        else
            positions_[static_cast<size_t>(i)] = total - cursor - extent;
        cursor += extent;
    }
    setContentSize(horizontal ? Size(total, std::max(across, viewSize_.height)) : Size(std::max(across, viewSize_.width), total));
    // An empty load does not count as the first, so the jump to the top still happens once rows
    // arrive.
    if (n > 0 && !loadedOnce_) {
        loadedOnce_ = true;
        // The first load shows the top of the container.
        container_->setPosition(horizontal ? Vec2(0, 0) : Vec2(0, minContainerOffset().y));
    } else {
        // Later loads keep the scroll position, moved only as far as the new content size
        // requires.
        container_->setPosition(clampOffset(container_->getPosition()));
    }
    layoutCells();
}

TableViewCell* TableView::dequeueCell() {
    if (queue_.empty()) return nullptr;
    TableViewCell* c = queue_.front();
    // Keeps the cell alive after the queue lets go of it, until the autorelease pool drains; by
    // then the caller must have given it an owner.
    c->retain();
    c->autorelease();
    queue_.erase(static_cast<size_t>(0));
    return c;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    auto it = shown_.find(idx);
    return it == shown_.end() ? nullptr : it->second;
}

void TableView::updateCellAtIndex(ssize_t idx) {
    if (!dataSource_ || idx < 0 || static_cast<size_t>(idx) >= positions_.size()) return;
    auto it = shown_.find(idx);
    if (it != shown_.end()) {
        // Recycled before the data source is asked, so the source can dequeue this same cell for
        // the row.
        recycle(it->second);
        shown_.erase(it);
    }
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    // A null cell leaves the row empty; it is requested again at the next layout that has the row
    // in view.
    if (!cell) return;
    cell->setIdx(idx);
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setIgnoreAnchorPointForPosition(false);
    cell->setPosition(offsetFromIndex(idx));
    if (cell->getParent() != container_) container_->addChild(cell);
    // A shown cell must not stay in the reuse queue, or it could be handed out for a second row.
    queue_.eraseObject(cell);
    shown_[idx] = cell;
}

void TableView::layoutCells() {
    // Callbacks of the data source may scroll the table; a nested pass would change shown_ while
    // this one is walking it.
    if (updating_ || !dataSource_) return;
    updating_ = true;
    const bool horizontal = direction_ == Direction::HORIZONTAL;
    const Vec2 o = container_->getPosition();
    // The negated offset is the visible range in container coordinates: y of -700 with a view 300
    // high shows 700 to 1000. A row from 690 to 710 is kept, while one from 680 to 700 only
    // touches the edge and is not.
    const float lo = horizontal ? -o.x : -o.y;
    const float hi = lo + (horizontal ? viewSize_.width : viewSize_.height);
    // Cells leaving the view go to the reuse queue.
    for (auto it = shown_.begin(); it != shown_.end();) {
        const size_t i = static_cast<size_t>(it->first);
        bool keep = i < positions_.size();
        if (keep) {
            const float p = positions_[i];
            const float extent = horizontal ? sizes_[i].width : sizes_[i].height;
            keep = p < hi && p + extent > lo;
        }
        if (!keep) {
            recycle(it->second);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t i = 0; i < positions_.size(); ++i) {
        const float p = positions_[i];
        const float extent = horizontal ? sizes_[i].width : sizes_[i].height;
        if (p < hi && p + extent > lo && !shown_.count(static_cast<ssize_t>(i))) updateCellAtIndex(static_cast<ssize_t>(i));
    }
    updating_ = false;
}

void TableView::onScrolled() { layoutCells(); }

void TableView::onTap(Touch* touch) {
    if (!tableDelegate_) return;
    // Hit testing runs in container coordinates, where the row positions live, and covers shown
    // cells only.
    Vec2 p = container_->convertToNodeSpace(touch->getLocation());
    for (auto& s : shown_) {
        const size_t i = static_cast<size_t>(s.first);
        Rect r(offsetFromIndex(s.first), sizes_[i]);
        if (r.containsPoint(p)) {
            TableViewCell* cell = s.second;
            // The delegate may reload the table and so recycle this cell, hence the extra
            // reference. The return is needed too, as shown_ may have changed under the loop.
            cell->retain();
            tableDelegate_->tableCellTouched(this, cell);
            cell->release();
            return;
        }
    }
}

}  // namespace ext
}  // namespace engine
