#pragma once

#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/ui/CellList.h"
#include "framework/toolkit/LumoDropView.h"
#include "framework/views/LumoListenerHandle.h"

class LumoListIconView;

// Which way a list runs; every value but LIST_VERTICAL gives a row.
enum LIST_DIRECTION : int {
    LIST_VERTICAL = 1,
    LIST_HORIZONTAL = 2,
};

// A scrolling list of icons on a side panel. The layout holds the list area "quyu" and the panel
// "bg". A tap on an icon chooses it; with is-droped set an icon can also be dragged out after
// 60 scaled units across the list, and dropping it anywhere chooses it as well. Its own listener
// has the fixed priority -1, ahead of every screen.
class LumoListView : public LumoDropView,
                     public eng::CellListDataSource,
                     public eng::CellListDelegate {
  public:
    static constexpr int kTouchPriority = -1;
    static constexpr float kDragOutDistance = 60;
    static constexpr float kMinCellExtent = 100;
    static constexpr float kSlideDuration = 0.5f;

    ~LumoListView() override;

    virtual void onDropListBegan(eng::Touch* touch);
    virtual void onDropListMoved(eng::Touch* touch);
    virtual void onDropListEnded(eng::Touch* touch);
    virtual bool getIsDroped() const { return isDroped_; }
    virtual void setIsDroped(bool droped) { isDroped_ = droped; }

    // Takes over one reference of each icon (the previous icons' are given up) and builds a new
    // table view for them.
    void addIconView(const std::vector<LumoListIconView*>& icons, LIST_DIRECTION direction);
    void onRunEndSlideStart();
    void onListVisible(bool visible);

    eng::CellList* getTableView() const { return tableView_.get(); }
    const std::vector<LumoListIconView*>& getIcons() const { return icons_; }
    bool isDragging() const { return dragging_; }

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    // The table view's data source and delegate.
    size_t numberOfCells(eng::CellList* list) override;
    eng::Size cellSize(eng::CellList* list, size_t index) override;
    eng::Cell* cellAt(eng::CellList* list, size_t index) override;
    void cellTouched(eng::CellList* list, eng::Cell* cell) override;
    void scrolled(eng::CellList* /*list*/) override {}

  protected:
    // Like a tool bar, the list takes only touches on its own cells: a second finger goes on.
    bool claimsOtherTouches() const override { return false; }

    eng::WeakPtr<eng::CellList> tableView_;
    std::vector<LumoListIconView*> icons_;  // one reference each
    eng::Vec2 panelPosition_;
    eng::Vec2 startPoint_;
    bool dragging_ = false;
    LIST_DIRECTION direction_ = LIST_VERTICAL;
    eng::WeakPtr<LumoListIconView> pressedIcon_;
    bool placed_ = false;
    bool isDroped_ = false;

  private:
    // The release of a touch, or its cancel: a drag out ends, else the table view gets it.
    void endTouch(eng::Touch* touch, eng::Event* event, bool cancelled);
    void releaseIcons();
    eng::Node* getQuYu() const;
    eng::Node* getPanelBg() const;

    LumoListenerHandle listener_;
};
