/*
 * Shows icons in a scrolling table inside the layout's "quyu" node and turns a pull across the
 * scroll direction into a drag. This view's own listener takes the touches and hands them to the
 * table until the pull is long enough; then the table's touch is ended and the drag of
 * LumoDropView takes over. The table calls back here for counts, sizes, cells and taps. A tap and
 * a finished drag both end in the icon's onClick, with the chosen icon tinted and the others
 * cleared.
 */
#include "framework/toolkit/LumoListView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/ui/Cell.h"
#include "framework/toolkit/LumoListIconView.h"

// The table is held weakly and may outlive this list, so its pointers back to the list are cleared
// before they dangle.
LumoListView::~LumoListView() {
    if (eng::CellList* table = tableView_.get()) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    releaseIcons();
}

void LumoListView::releaseIcons() {
    std::vector<LumoListIconView*> icons;
    // icons_ is emptied before the first release, so code set off by a release never meets a
    // half-released list.
    icons.swap(icons_);
    for (LumoListIconView* icon : icons)
        icon->release();
}

eng::Node* LumoListView::getQuYu() const {
    eng::Node* ui = getUINode();
    return ui ? ui->getChildByName("quyu") : nullptr;
}

eng::Node* LumoListView::getPanelBg() const {
    eng::Node* ui = getUINode();
    return ui ? ui->getChildByName("bg") : nullptr;
}

void LumoListView::onEnter() {
    eng::TouchListener* listener = createTouchListener();
    listener_.registerWithPriority(listener, kTouchPriority);
    // The panel's resting place, which onListVisible slides to and measures the hidden place from.
    if (eng::Node* ui = getUINode())
        panelPosition_ = ui->getPosition();
    // No base listener and no tick: the list's own listener is all it needs.
    eng::Node::onEnter();
}

void LumoListView::onExit() {
    listener_.unregister();
    // Left set, this flag would make the next touch after a return count as a running drag. The
    // base call below lands a copy still on screen.
    dragging_ = false;
    pressedIcon_.reset();
    LumoDropView::onExit();
}

void LumoListView::addIconView(const std::vector<LumoListIconView*>& icons,
                               LIST_DIRECTION direction) {
    // The old table is cut off and removed before its icons are released, so it cannot ask for
    // cells while the list changes.
    if (eng::CellList* old = tableView_.get()) {
        old->setDataSource(nullptr);
        old->setDelegate(nullptr);
        old->removeFromParent();
    }
    tableView_.reset();
    pressedIcon_.reset();
    releaseIcons();
    // Null entries are dropped, so the indices of the cells are indices into icons_ and may differ
    // from those in the caller's vector.
    for (LumoListIconView* icon : icons) {
        if (icon)
            icons_.push_back(icon);
    }
    direction_ = direction;

    eng::Node* quyu = getQuYu();
    if (!quyu) {
        ENG_LOGW("list", "list layout without \"quyu\": no table view");
        return;
    }
    // The icons and the direction must be in place by now, as the table may ask for sizes while it
    // is being made.
    eng::CellList* table = eng::CellList::create(this, quyu->getContentSize());
    if (!table)
        return;
    table->setDirection(direction == LIST_VERTICAL ? eng::ScrollDirection::Vertical
                                                   : eng::ScrollDirection::Horizontal);
    table->setPosition(0, 0);
    table->setDelegate(this);
    table->setFillOrder(eng::FillOrder::TopDown);
    quyu->addChild(table);
    // The area cancels the panel's scale and the table puts it back. With a panel scale of 2,
    // "quyu" gets 0.5 and ends at 1, while the table gets 2 and its icons are drawn at 2. A scale
    // of 0 is skipped because of the division.
    const float scale = getUINode()->getScale();
    if (scale != 0) {
        quyu->setScale(1 / scale);
        table->setScale(scale);
    }
    tableView_ = table;
}

size_t LumoListView::numberOfCells(eng::CellList* /*list*/) {
    return icons_.size();
}

eng::Size LumoListView::cellSize(eng::CellList* /*list*/, size_t index) {
    if (index >= icons_.size())
        return eng::Size();
    const eng::Size& icon = icons_[index]->getContentSize();
    // While the table is being made it is not ours yet: the icon's own size.
    if (!tableView_.get())
        return icon;
    eng::Node* quyu = getQuYu();
    const eng::Size area = quyu ? quyu->getContentSize() : eng::Size();
    // A cell fills the area across the scroll direction and is at least kMinCellExtent long along
    // it. In an area 150 wide, an icon of 120 x 200 gets a cell 150 wide, and 200 high unless the
    // minimum is larger.
    if (direction_ == LIST_VERTICAL)
        return eng::Size(area.width, std::max(icon.height, kMinCellExtent));
    return eng::Size(std::max(icon.width, kMinCellExtent), area.height);
}

eng::Cell* LumoListView::cellAt(eng::CellList* list, size_t index) {
    if (eng::Cell* shown = list->cellShownAt(index))
        return shown;
    if (index >= icons_.size())
        return nullptr;
    const eng::Size size = cellSize(list, index);
    eng::Cell* cell = eng::Cell::create();
    cell->setContentSize(size);
    LumoListIconView* icon = icons_[index];
    // Keeps the icon alive while it changes parents. It may still sit in a cell built earlier, and
    // a node can have only one parent, so it is taken out first.
    eng::RefPtr<LumoListIconView> keep(icon);
    if (icon->getParent())
        icon->removeFromParentAndCleanup(false);
    cell->addChild(icon);
    icon->setPosition(size.width / 2, size.height / 2);
    return cell;
}

void LumoListView::cellTouched(eng::CellList* /*list*/, eng::Cell* cell) {
    if (!cell || cell->getIndex() >= icons_.size())
        return;
    // onClick is the station's code and may replace the icons or let go of this list. The list and
    // a copy of its icons are therefore held until the tints are set.
    eng::RefPtr<LumoListView> keepList(this);
    std::vector<eng::RefPtr<LumoListIconView>> icons(icons_.begin(), icons_.end());
    LumoListIconView* tapped = icons_[cell->getIndex()];
    tapped->onClick();
    for (const eng::RefPtr<LumoListIconView>& icon : icons)
        icon->onClickEffect(icon.get() == tapped);
}

bool LumoListView::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    eng::CellList* table = tableView_.get();
    // The table must accept the touch first, because its touched cell is read below. A touch that
    // hits no cell leaves pressedIcon_ null, and then it can scroll but never start a drag.
    if (!table || !table->onTouchBegan(touch, event))
        return false;
    startPoint_ = touch->getLocation();
    pressedIcon_.reset();
    if (eng::Cell* cell = table->getTouchedCell()) {
        if (cell->getIndex() < icons_.size())
            pressedIcon_ = icons_[cell->getIndex()];
    }
    return true;
}

void LumoListView::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    if (dragging_) {
        onDropListMoved(touch);
        return;
    }
    eng::CellList* table = tableView_.get();
    LumoListIconView* pressed = pressedIcon_.get();
    const eng::Vec2 at = touch->getLocation();
    // Only movement across the scroll direction counts. In a vertical list a move from (100, 300)
    // to (160, 320) counts as 60; the 20 along the list is left to scrolling. The limit grows with
    // the panel's scale.
    const float across = direction_ == LIST_VERTICAL ? std::fabs(at.x - startPoint_.x)
                                                     : std::fabs(at.y - startPoint_.y);
    const float scale = getUINode() ? getUINode()->getScale() : 1;
    if (getIsDroped() && pressed && pressed->getIconNum() >= 0 &&
        across > kDragOutDistance * scale) {
        // The table's touch ends here, with its cell forgotten first so that the end does not pass
        // for a tap. The icon's onClick then comes from the drop.
        if (table) {
            table->forgetTouchedCell();
            table->onTouchEnded(touch, event);
        }
        // Set even if no copy can be made: the moves then do nothing, and the end of the touch
        // still clicks the icon.
        dragging_ = true;
        onDropListBegan(touch);
        return;
    }
    if (table)
        table->onTouchMoved(touch, event);
}

void LumoListView::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    endTouch(touch, event, false);
}

void LumoListView::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    endTouch(touch, event, true);
}

void LumoListView::endTouch(eng::Touch* touch, eng::Event* event, bool cancelled) {
    if (dragging_) {
        // Cleared before the drop ends, since the icon's onClick may let go of this list and no
        // member is touched afterwards. During a drag a cancelled touch takes this path as well.
        dragging_ = false;
        onDropListEnded(touch);
        return;
    }
    pressedIcon_.reset();
    eng::CellList* table = tableView_.get();
    if (!table)
        return;
    if (cancelled)
        table->onTouchCancelled(touch, event);
    else
        table->onTouchEnded(touch, event);
}

void LumoListView::onDropListBegan(eng::Touch* touch) {
    LumoListIconView* icon = pressedIcon_.get();
    if (!icon)
        return;
    setDropNode(icon);
    onDropBegin(touch, icon->getFileName(), false, false);
}

void LumoListView::onDropListMoved(eng::Touch* touch) {
    onDropMove(touch);
}

void LumoListView::onDropListEnded(eng::Touch* touch) {
    // As for a tap, the list and its icons are held while onClick runs. If the pressed icon is
    // already gone, all tints are cleared and nothing is clicked.
    eng::RefPtr<LumoListView> keepList(this);
    eng::RefPtr<LumoListIconView> pressed(pressedIcon_.get());
    std::vector<eng::RefPtr<LumoListIconView>> icons(icons_.begin(), icons_.end());
    for (const eng::RefPtr<LumoListIconView>& icon : icons)
        icon->onClickEffect(icon.get() == pressed.get());
    // The copy stays where it was dropped, unseen, so the chosen icon can still read its place.
    if (eng::Sprite* copy = getDropingView())
        copy->setVisible(false);
    if (pressed)
        pressed->onClick();
    // Comes last because it starts the flight back; before that the copy's position is still the
    // place of the drop.
    onDropEnd(touch);
}

void LumoListView::onRunEndSlideStart() {
    eng::CellList* table = tableView_.get();
    if (!table)
        return;
    // The table was made before cellSize could give the stretched cells, so it is loaded anew. It
    // then jumps to its end and slides back to the start, passing the icons in between.
    table->reloadData();
    table->setContentOffset(table->getEndOffset(), false);
    table->setContentOffsetInDuration(table->getStartOffset(), kSlideDuration);
}

void LumoListView::onListVisible(bool visible) {
    eng::Node* ui = getUINode();
    if (!tableView_.get() || !ui)
        return;
    eng::Node* bg = getPanelBg();
    const eng::Size panel = bg ? bg->getContentSize() : eng::Size();
    const bool column = direction_ == LIST_VERTICAL;
    // A column hides to the right by the panel's scaled width, a row upwards by its scaled height.
    // A column resting at x = 600 with a panel 150 wide at scale 1.2 hides at 780. Without "bg"
    // the size is zero and this is the resting place.
    const eng::Vec2 hidden =
        column ? eng::Vec2(panelPosition_.x + panel.width * ui->getScaleX(), panelPosition_.y)
               : eng::Vec2(panelPosition_.x, panelPosition_.y + panel.height * ui->getScaleY());
    // Ends a slide still running the other way. It also drops a pending hide, which would
    // otherwise make the list invisible after it was shown again.
    ui->stopAllActions();
    if (visible) {
        setVisible(true);
        // Only the first showing starts from the hidden place. Later ones start from wherever the
        // panel is, so a hide cut short turns round without a jump.
        if (!placed_) {
            ui->setPosition(hidden);
            placed_ = true;
        }
        ui->runAction(eng::MoveTo::create(kSlideDuration, panelPosition_));
        return;
    }
    // A column goes another 680 beyond its hidden place: from x = 780 in the case above to 1460.
    const eng::Vec2 out = column ? hidden + eng::Vec2(680, 0) : hidden;
    eng::WeakPtr<LumoListView> self(this);
    ui->runAction(eng::Sequence::create({eng::DelayTime::create(0.1f),
                                         eng::MoveTo::create(kSlideDuration, out),
                                         eng::CallFunc::create([self]() {
                                             if (LumoListView* list = self.get())
                                                 list->setVisible(false);
                                         })}));
}
