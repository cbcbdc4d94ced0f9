/*
 * Lays cells out along the scroll axis and keeps only those in view as children of the container.
 * relayout asks the data source for count and sizes and builds the running sums in starts_;
 * updateShownCells then compares slots with the view, removing and requesting cells. Offset
 * changes come back through onOffsetChanged and take the same second step. updating_ keeps the two
 * from re-entering each other. Touches go on to ScrollArea, with touched_ remembering the cell
 * that may become a tap.
 */
#include "engine/ui/CellList.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

CellList* CellList::create(CellListDataSource* dataSource, const Size& viewSize) {
    auto* list = new (std::nothrow) CellList();
    if (!list)
        return nullptr;
    // Set before init, whose relayout already needs the data source and the view size.
    list->dataSource_ = dataSource;
    list->setViewSize(viewSize);
    if (!list->init()) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

bool CellList::init() {
    if (!ScrollArea::init())
        return false;
    relayout(true);
    return true;
}

void CellList::setDirection(ScrollDirection direction) {
    ScrollArea::setDirection(direction);
    relayout(true);
}

void CellList::setFillOrder(FillOrder order) {
    fillOrder_ = order;
    relayout(true);
}

void CellList::reloadData() {
    relayout(false);
}

Cell* CellList::cellShownAt(size_t index) const {
    for (const RefPtr<Cell>& cell : shown_) {
        // shown_ can still hold a cell that someone took out of the container; the parent test
        // keeps it from counting as shown.
        if (cell->getIndex() == index && cell->getParent() == getContainer())
            return cell.get();
    }
    return nullptr;
}

Rect CellList::getCellRect(size_t index) const {
    if (index >= sizes_.size())
        return Rect();
    const Size& size = sizes_[index];
    if (getDirection() == ScrollDirection::Horizontal) {
        return Rect(starts_[index], 0, size.width, size.height);
    }
    // y grows upwards, so top down measures from the total length. Heights 30, 50, 20 give starts_
    // 0, 30, 80, 100: cell 0 lies at y 100 - 30 = 70 and cell 2 at 0. Bottom up uses 0, 30 and 80
    // directly.
    const float y =
        fillOrder_ == FillOrder::TopDown ? starts_.back() - starts_[index + 1] : starts_[index];
    return Rect(0, y, size.width, size.height);
}

Vec2 CellList::getStartOffset() const {
    const Vec2 lo = getMinContainerOffset();
    const Vec2 hi = getMaxContainerOffset();
    // Cell 0 is at the container's top here, so the container must sit at its lowest. With a view
    // 100 high over 300 of content, an offset of -200 shows y 200 to 300.
    if (getDirection() == ScrollDirection::Vertical && fillOrder_ == FillOrder::TopDown) {
        return Vec2(hi.x, lo.y);
    }
    return hi;
}

Vec2 CellList::getEndOffset() const {
    const Vec2 lo = getMinContainerOffset();
    const Vec2 hi = getMaxContainerOffset();
    if (getDirection() == ScrollDirection::Vertical) {
        return Vec2(hi.x, fillOrder_ == FillOrder::TopDown ? hi.y : lo.y);
    }
    return Vec2(lo.x, hi.y);
}

void CellList::removeAllCells() {
    std::vector<RefPtr<Cell>> cells;
    // Swapping first leaves shown_ empty while the cells are removed, and the local references
    // keep them alive meanwhile.
    cells.swap(shown_);
    for (const RefPtr<Cell>& cell : cells) {
        if (cell->getParent() == getContainer())
            cell->removeFromParentAndCleanup(true);
    }
}

void CellList::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollArea::removeAllChildrenWithCleanup(cleanup);
    shown_.clear();
}

void CellList::relayout(bool showStart) {
    // If setting the content size or offset reports a change, updateShownCells returns at once
    // instead of working on a half-built layout.
    updating_ = true;
    removeAllCells();
    sizes_.clear();
    // starts_ has one entry more than sizes_, so its last entry is the total length, 0 for an
    // empty list.
    starts_.assign(1, 0.0f);
    const size_t count = dataSource_ ? dataSource_->numberOfCells(this) : 0;
    const bool vertical = getDirection() == ScrollDirection::Vertical;
    for (size_t i = 0; i < count; ++i) {
        Size size = dataSource_->cellSize(this, i);
        // Negative sizes become 0, so starts_ never decreases.
        size.width = std::max(0.0f, size.width);
        size.height = std::max(0.0f, size.height);
        sizes_.push_back(size);
        starts_.push_back(starts_.back() + (vertical ? size.height : size.width));
    }
    const Size view = getViewSize();
    ScrollArea::setContentSize(vertical ? Size(view.width, starts_.back())
                                        : Size(starts_.back(), view.height));
    // A reload may have shortened the content, so the kept offset is clamped to the new range.
    applyOffset(showStart ? getStartOffset() : clampOffset(getContentOffset()));
    updating_ = false;
    updateShownCells();
}

void CellList::updateShownCells() {
    if (updating_)
        return;
    updating_ = true;
    const bool vertical = getDirection() == ScrollDirection::Vertical;
    const Vec2 offset = getContentOffset();
    const Size view = getViewSize();
    // The view's span along the scroll axis, in the container's space.
    const float lo = vertical ? -offset.y : -offset.x;
    const float hi = lo + (vertical ? view.height : view.width);
    // The comparisons are strict: with a span of 200 to 300, a slot from 190 to 240 is in view and
    // one from 150 to 200 is not. Slots of zero extent, and indices beyond the current count, are
    // never in view.
    const auto meetsView = [&](size_t i) {
        if (i >= sizes_.size())
            return false;
        const Rect r = getCellRect(i);
        const float a = vertical ? r.getMinY() : r.getMinX();
        const float b = vertical ? r.getMaxY() : r.getMaxX();
        return b > a && b > lo && a < hi;
    };

    // Runs backwards so that erasing an entry does not shift those still to be visited. The copied
    // reference keeps the cell alive past the erase.
    for (size_t k = shown_.size(); k-- > 0;) {
        RefPtr<Cell> cell = shown_[k];
        const bool inContainer = cell->getParent() == getContainer();
        if (!inContainer || !meetsView(cell->getIndex())) {
            shown_.erase(shown_.begin() + static_cast<long>(k));
            if (inContainer)
                cell->removeFromParentAndCleanup(true);
        }
    }
    // The conditions are read again on each pass, so clearing the data source inside cellAt ends
    // the loop.
    for (size_t i = 0; i < sizes_.size() && dataSource_; ++i) {
        if (!meetsView(i) || cellShownAt(i))
            continue;
        Cell* cell = dataSource_->cellAt(this, i);
        if (!cell) {
            ENG_LOGW("ui", "cell list: no cell for index %zu", i);
            continue;
        }
        // Holds the cell while it is detached from another parent, whose reference might be the
        // last one.
        RefPtr<Cell> keep(cell);
        const Rect r = getCellRect(i);
        cell->setIndex(i);
        cell->setAnchorPoint(Vec2(0, 0));
        cell->setPosition(r.origin);
        cell->setContentSize(r.size);
        if (cell->getParent() != getContainer()) {
            if (cell->getParent())
                cell->removeFromParentAndCleanup(false);
            getContainer()->addChild(cell);
        }
        shown_.push_back(cell);
    }
    updating_ = false;
}

void CellList::onOffsetChanged() {
    // Cells are brought up to date before the delegate hears of the scroll, so outside a relayout
    // it finds those for the new offset.
    updateShownCells();
    if (delegate_)
        delegate_->scrolled(this);
}

Cell* CellList::cellAtWorldPoint(const Vec2& worldPoint) const {
    if (!getContainer()->hasInvertibleWorldTransform())
        return nullptr;
    const Vec2 p = getContainer()->convertToNodeSpace(worldPoint);
    for (const RefPtr<Cell>& cell : shown_) {
        if (cell->getParent() == getContainer() && getCellRect(cell->getIndex()).containsPoint(p))
            return cell.get();
    }
    return nullptr;
}

bool CellList::onTouchBegan(Touch* touch, Event* event) {
    // Cleared first, so a touch the base class refuses leaves no cell from an earlier one.
    touched_.reset();
    if (!ScrollArea::onTouchBegan(touch, event))
        return false;
    touched_.reset(cellAtWorldPoint(touch->getLocation()));
    return true;
}

void CellList::onTouchMoved(Touch* touch, Event* event) {
    if (!holds(touch))
        return;
    ScrollArea::onTouchMoved(touch, event);
    // Once the touch has scrolled it cannot become a tap, even if the finger returns to the cell.
    if (isTouchMoved())
        touched_.reset();
}

void CellList::onTouchEnded(Touch* touch, Event* event) {
    if (!holds(touch))
        return;
    // A strong reference, since ending the touch may move the cell out of view and drop it before
    // the delegate is told.
    RefPtr<Cell> cell(touched_.get());
    touched_.reset();
    // Decided before the base class ends the touch, so nothing it does to the offset or the moved
    // state can change the answer.
    const bool tap =
        cell && !isTouchMoved() && cellAtWorldPoint(touch->getLocation()) == cell.get();
    // The delegate may remove this list; keep it alive until the report returns.
    RefPtr<CellList> keep(this);
    ScrollArea::onTouchEnded(touch, event);
    if (tap && delegate_)
        delegate_->cellTouched(this, cell.get());
}

void CellList::onTouchCancelled(Touch* touch, Event* event) {
    if (!holds(touch))
        return;
    touched_.reset();
    ScrollArea::onTouchCancelled(touch, event);
}

}  // namespace eng
