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

LumoListView::~LumoListView() {
    if (eng::CellList* table = TableView.get()) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    releaseIcons();
}

void LumoListView::releaseIcons() {
    std::vector<LumoListIconView*> icons;
    icons.swap(Icons);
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
    if (eng::Node* ui = getUINode())
        PanelPosition = ui->getPosition();
    // No base listener and no tick: the list's own listener is all it needs.
    eng::Node::onEnter();
}

void LumoListView::onExit() {
    listener_.unregister();
    Dragging = false;
    PressedIcon.reset();
    LumoDropView::onExit();
}

void LumoListView::addIconView(const std::vector<LumoListIconView*>& icons,
                               LIST_DIRECTION direction) {
    if (eng::CellList* old = TableView.get()) {
        old->setDataSource(nullptr);
        old->setDelegate(nullptr);
        old->removeFromParent();
    }
    TableView.reset();
    PressedIcon.reset();
    releaseIcons();
    for (LumoListIconView* icon : icons) {
        if (icon)
            Icons.push_back(icon);
    }
    Direction = direction;

    eng::Node* quyu = getQuYu();
    if (!quyu) {
        ENG_LOGW("list", "list layout without \"quyu\": no table view");
        return;
    }
    eng::CellList* table = eng::CellList::create(this, quyu->getContentSize());
    if (!table)
        return;
    table->setDirection(direction == LIST_VERTICAL ? eng::ScrollDirection::Vertical
                                                   : eng::ScrollDirection::Horizontal);
    table->setPosition(0, 0);
    table->setDelegate(this);
    table->setFillOrder(eng::FillOrder::TopDown);
    quyu->addChild(table);
    const float scale = getUINode()->getScale();
    if (scale != 0) {
        quyu->setScale(1 / scale);
        table->setScale(scale);
    }
    TableView = table;
}

size_t LumoListView::numberOfCells(eng::CellList* /*list*/) {
    return Icons.size();
}

eng::Size LumoListView::cellSize(eng::CellList* /*list*/, size_t index) {
    if (index >= Icons.size())
        return eng::Size();
    const eng::Size& icon = Icons[index]->getContentSize();
    // While the table is being made it is not ours yet: the icon's own size.
    if (!TableView.get())
        return icon;
    eng::Node* quyu = getQuYu();
    const eng::Size area = quyu ? quyu->getContentSize() : eng::Size();
    if (Direction == LIST_VERTICAL)
        return eng::Size(area.width, std::max(icon.height, kMinCellExtent));
    return eng::Size(std::max(icon.width, kMinCellExtent), area.height);
}

eng::Cell* LumoListView::cellAt(eng::CellList* list, size_t index) {
    if (eng::Cell* shown = list->cellShownAt(index))
        return shown;
    if (index >= Icons.size())
        return nullptr;
    const eng::Size size = cellSize(list, index);
    eng::Cell* cell = eng::Cell::create();
    cell->setContentSize(size);
    LumoListIconView* icon = Icons[index];
    eng::RefPtr<LumoListIconView> keep(icon);
    if (icon->getParent())
        icon->removeFromParentAndCleanup(false);
    cell->addChild(icon);
    icon->setPosition(size.width / 2, size.height / 2);
    return cell;
}

void LumoListView::cellTouched(eng::CellList* /*list*/, eng::Cell* cell) {
    if (!cell || cell->getIndex() >= Icons.size())
        return;
    eng::RefPtr<LumoListView> keepList(this);
    std::vector<eng::RefPtr<LumoListIconView>> icons(Icons.begin(), Icons.end());
    LumoListIconView* tapped = Icons[cell->getIndex()];
    tapped->onClick();
    for (const eng::RefPtr<LumoListIconView>& icon : icons)
        icon->onClickEffect(icon.get() == tapped);
}

bool LumoListView::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    eng::CellList* table = TableView.get();
    if (!table || !table->onTouchBegan(touch, event))
        return false;
    StartPoint = touch->getLocation();
    PressedIcon.reset();
    if (eng::Cell* cell = table->getTouchedCell()) {
        if (cell->getIndex() < Icons.size())
            PressedIcon = Icons[cell->getIndex()];
    }
    return true;
}

void LumoListView::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    if (Dragging) {
        onDropListMoved(touch);
        return;
    }
    eng::CellList* table = TableView.get();
    LumoListIconView* pressed = PressedIcon.get();
    const eng::Vec2 at = touch->getLocation();
    const float across = Direction == LIST_VERTICAL ? std::fabs(at.x - StartPoint.x)
                                                    : std::fabs(at.y - StartPoint.y);
    const float scale = getUINode() ? getUINode()->getScale() : 1;
    if (getIsDroped() && pressed && pressed->getIconNum() >= 0 &&
        across > kDragOutDistance * scale) {
        if (table) {
            table->forgetTouchedCell();
            table->onTouchEnded(touch, event);
        }
        Dragging = true;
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
    if (Dragging) {
        Dragging = false;
        onDropListEnded(touch);
        return;
    }
    PressedIcon.reset();
    eng::CellList* table = TableView.get();
    if (!table)
        return;
    if (cancelled)
        table->onTouchCancelled(touch, event);
    else
        table->onTouchEnded(touch, event);
}

void LumoListView::onDropListBegan(eng::Touch* touch) {
    LumoListIconView* icon = PressedIcon.get();
    if (!icon)
        return;
    setDropNode(icon);
    onDropBegin(touch, icon->getFileName(), false, false);
}

void LumoListView::onDropListMoved(eng::Touch* touch) {
    onDropMove(touch);
}

void LumoListView::onDropListEnded(eng::Touch* touch) {
    eng::RefPtr<LumoListView> keepList(this);
    eng::RefPtr<LumoListIconView> pressed(PressedIcon.get());
    std::vector<eng::RefPtr<LumoListIconView>> icons(Icons.begin(), Icons.end());
    for (const eng::RefPtr<LumoListIconView>& icon : icons)
        icon->onClickEffect(icon.get() == pressed.get());
    // The copy stays where it was dropped, unseen, so the chosen icon can still read its place.
    if (eng::Sprite* copy = getDropingView())
        copy->setVisible(false);
    if (pressed)
        pressed->onClick();
    onDropEnd(touch);
}

void LumoListView::onRunEndSlideStart() {
    eng::CellList* table = TableView.get();
    if (!table)
        return;
    table->reloadData();
    table->setContentOffset(table->getEndOffset(), false);
    table->setContentOffsetInDuration(table->getStartOffset(), kSlideDuration);
}

void LumoListView::onListVisible(bool visible) {
    eng::Node* ui = getUINode();
    if (!TableView.get() || !ui)
        return;
    eng::Node* bg = getPanelBg();
    const eng::Size panel = bg ? bg->getContentSize() : eng::Size();
    const bool column = Direction == LIST_VERTICAL;
    const eng::Vec2 hidden =
        column ? eng::Vec2(PanelPosition.x + panel.width * ui->getScaleX(), PanelPosition.y)
               : eng::Vec2(PanelPosition.x, PanelPosition.y + panel.height * ui->getScaleY());
    ui->stopAllActions();
    if (visible) {
        setVisible(true);
        if (!Placed) {
            ui->setPosition(hidden);
            Placed = true;
        }
        ui->runAction(eng::MoveTo::create(kSlideDuration, PanelPosition));
        return;
    }
    const eng::Vec2 out = column ? hidden + eng::Vec2(680, 0) : hidden;
    eng::WeakPtr<LumoListView> self(this);
    ui->runAction(eng::Sequence::create({eng::DelayTime::create(0.1f),
                                         eng::MoveTo::create(kSlideDuration, out),
                                         eng::CallFunc::create([self]() {
                                             if (LumoListView* list = self.get())
                                                 list->setVisible(false);
                                         })}));
}
