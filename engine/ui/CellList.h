#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/ui/Cell.h"
#include "engine/ui/ScrollArea.h"

namespace eng {

class CellList;

// What a CellList shows. cellAt returns a cell for the index (a new one, autoreleased, or the one
// the list already shows for it); the list places it and sets its index.
class CellListDataSource {
  public:
    virtual ~CellListDataSource() = default;
    virtual size_t numberOfCells(CellList* list) = 0;
    virtual Size cellSize(CellList* list, size_t index) = 0;
    virtual Cell* cellAt(CellList* list, size_t index) = 0;
};

class CellListDelegate {
  public:
    virtual ~CellListDelegate() = default;
    // A touch that began and ended on the cell without scrolling.
    virtual void cellTouched(CellList* list, Cell* cell) = 0;
    virtual void scrolled(CellList* /*list*/) {}
};

enum class FillOrder { TopDown, BottomUp };

// A scrolling column or row of cells (a table view). Only the cells that meet the view are built;
// cells scrolled out of it are removed. Like ScrollArea it has no listener: the owner hands it the
// touches. The data source is asked while the list is created; the data source and the delegate
// must outlive the list or be cleared first.
//
// Cell 0 is at the top of a column filled top down, at its bottom when filled bottom up, and at
// the left of a row. Creating the list, changing its direction or its fill order shows cell 0;
// reloadData keeps the offset (clamped into range).
class CellList : public ScrollArea {
  public:
    static CellList* create(CellListDataSource* dataSource, const Size& viewSize);
    bool init() override;

    void setDataSource(CellListDataSource* dataSource) { dataSource_ = dataSource; }
    CellListDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(CellListDelegate* delegate) { delegate_ = delegate; }
    CellListDelegate* getDelegate() const { return delegate_; }

    void setDirection(ScrollDirection direction) override;
    void setFillOrder(FillOrder order);
    FillOrder getFillOrder() const { return fillOrder_; }

    // Asks the data source again for the count, the sizes and the cells on show.
    void reloadData();
    // The cell on show for the index, or null.
    Cell* cellShownAt(size_t index) const;
    size_t getNumberOfCells() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    // The cell's slot in the container's space.
    Rect getCellRect(size_t index) const;
    // The offsets that show cell 0 at the view's start edge and the last cell at its end edge.
    Vec2 getStartOffset() const;
    Vec2 getEndOffset() const;

    // The cell under the current touch; dropped once the touch scrolls.
    Cell* getTouchedCell() const { return touched_.get(); }
    void forgetTouchedCell() { touched_.reset(); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void removeAllChildrenWithCleanup(bool cleanup) override;

  protected:
    void onOffsetChanged() override;

  private:
    void relayout(bool showStart);
    void updateShownCells();
    void removeAllCells();
    Cell* cellAtWorldPoint(const Vec2& worldPoint) const;

    CellListDataSource* dataSource_ = nullptr;
    CellListDelegate* delegate_ = nullptr;
    FillOrder fillOrder_ = FillOrder::TopDown;
    std::vector<Size> sizes_;
    std::vector<float> starts_;  // starts_[i] = sum of the extents of cells before i
    // Cells on show; held so a cell someone else removed from the container is merely dropped.
    std::vector<RefPtr<Cell>> shown_;
    WeakPtr<Cell> touched_;
    bool updating_ = false;
};

}  // namespace eng
