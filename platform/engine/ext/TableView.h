// The offset scroll view (content offset = container position) and the table view with its
// data source, delegate, fill orders and cell reuse. Rules: docs/engine-ui.md ("Table views").
#pragma once
#include <sys/types.h>

#include <map>

#include "platform/engine/Node.h"
#include "platform/engine/ui/ScrollView.h"

namespace engine {
class TouchListener;
class Touch;

namespace ext {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

class ScrollView : public Node {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };
    // The same drag rule as the widget scroll containers.
    static constexpr float kDragThreshold = ui::DragContainer::kDragThreshold;

    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;
    bool initWithViewSize(const Size& viewSize, Node* container);

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    // The container's size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;
    Node* getContainer() const { return container_; }
    void setContainer(Node* container);
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setBounceable(bool on) { bounceable_ = on; }
    bool isBounceable() const { return bounceable_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // Offset = container position; clamped to [min, max] unless bounceable.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return Vec2(0, 0); }
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return moved_; }

    using Node::addChild;
    // Children go into the container (the other forms route through this one).
    void addChild(Node* child, int z) override;

    std::string describeKind() const override { return "ext::ScrollView"; }

protected:
    ScrollView() = default;
    virtual void onScrolled() {}
    virtual void onTap(Touch*) {}
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    Vec2 clampOffset(const Vec2& o) const;

    Node* container_ = nullptr;
    Size viewSize_;
    Direction direction_ = Direction::BOTH;
    ScrollViewDelegate* delegate_ = nullptr;

private:
    bool touchEnabled_ = false;
    bool bounceable_ = true;
    bool tracking_ = false, dragging_ = false, moved_ = false;
    int touchId_ = -1;
    Vec2 touchStart_, offsetAtStart_;
    TouchListener* listener_ = nullptr;
};

class TableViewCell : public Node {
public:
    static TableViewCell* create();
    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t i) { idx_ = i; }
    void reset() { idx_ = -1; }
    std::string describeKind() const override { return "TableViewCell"; }

private:
    ssize_t idx_ = -1;
};

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView*) { return Size(); }
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A tap that did not scroll.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
};

class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
    ~TableView() override;

    void setDataSource(TableViewDataSource* s) { dataSource_ = s; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* d) {
        tableDelegate_ = d;
        ScrollView::setDelegate(d);
    }
    void setVerticalFillOrder(VerticalFillOrder o);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    void reloadData();
    // A cell from the reuse queue, or null.
    TableViewCell* dequeueCell();
    // The shown cell of an index, or null.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    void updateCellAtIndex(ssize_t idx);
    // Origin of a cell in the container.
    Vec2 offsetFromIndex(ssize_t idx) const;
    std::size_t getQueuedCellCount() const { return queue_.size(); }

    std::string describeKind() const override { return "TableView"; }

protected:
    TableView() = default;
    void onScrolled() override;
    void onTap(Touch* touch) override;

private:
    void layoutCells();
    void recycle(TableViewCell* cell);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BOTTOM_UP;
    std::vector<float> positions_;   // y of each cell in the container (vertical) or x
    std::vector<Size> sizes_;
    std::map<ssize_t, TableViewCell*> shown_;   // children of the container
    RefVector<TableViewCell> queue_;
    bool loadedOnce_ = false;
    bool updating_ = false;
};

}  // namespace ext
}  // namespace engine
