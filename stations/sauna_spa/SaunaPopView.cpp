/*
 * Runs the drag-and-confirm cycle of a pop-up whose details its subclasses fill in. A touch either
 * picks up a tray item or presses "sure"; moving the item over the target hands it to onDropped,
 * and releasing "sure" starts onConfirm. The subclass ends its confirm sequence with closeInto,
 * which has the parent station remove the pop-up and enter the next step. The pop-up therefore has
 * to be a direct child of a SaunaView.
 */
#include "stations/sauna_spa/SaunaPopView.h"

#include "engine/base/WeakPtr.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoHeadManager.h"
#include "stations/sauna_spa/SaunaView.h"

namespace {
constexpr const char* kTray = "tool";
constexpr const char* kSure = "sure";
}  // namespace

SaunaView* SaunaPopView::getStation() const {
    return dynamic_cast<SaunaView*>(getParent());
}

void SaunaPopView::onRun() {
    addGrayLayer();
    addLayout(design_.layout, ALIGN_CENTER, SCALE_FIT);
    onPrepare();
    runAfter(kHintDelay, [this]() {
        LumoHeadManager::getInstance()->addMoveHead(
            findUINode(std::string(kTray) + "/" + design_.hintItem), findUINode(design_.target));
    });
}

bool SaunaPopView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    if (getIsClose())
        return true;
    const eng::Vec2 at = touch->getLocation();
    eng::Node* tray = findUINode(kTray);
    if (tray && getCanDrag()) {
        // The first child under the finger wins, and the touch then counts as a drag, so "sure" is
        // not tested any more.
        for (eng::Node* item : tray->getChildren()) {
            if (!getIsClickNode(item, at))
                continue;
            LumoHeadManager::getInstance()->removeMoveHead(MOVEHEAD_REMOVE);
            setDropNode(item);
            onDropBegin(touch, "", false, false);
            return true;
        }
    }
    eng::Node* sure = findUINode(kSure);
    if (getIsClickNode(sure, at) && getSureCounts())
        setClickNode(sure);
    return true;
}

void SaunaPopView::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* dragged = getDropNode();
    eng::Sprite* copy = getDropingView();
    if (!dragged || !copy || !copy->isVisible())
        return;
    // The drop happens as soon as the finger is over the target, not on release.
    if (getIsClickNode(findUINode(design_.target), touch->getLocation())) {
        // The hidden copy makes a second drop in the same drag impossible.
        copy->setVisible(false);
        onDropped(dragged);
    }
    onDropMove(touch);
}

void SaunaPopView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    // The item flies back to the tray also after a drop: it is never used up.
    if (getDropNode())
        onDropEnd(touch);
    eng::Node* pressed = getClickNode();
    setClickNode(nullptr);
    if (!pressed || pressed->getName() != kSure)
        return;
    // Hidden before the sequence starts, so that a second tap cannot run the confirm again.
    pressed->setVisible(false);
    onConfirm();
}

void SaunaPopView::showSure() {
    eng::Node* sure = findUINode(kSure);
    if (!sure || sure->isVisible())
        return;
    sure->setVisible(true);
    LumoEffectManager* effects = LumoEffectManager::getInstance();
    effects->addDressUpPar(sure);
    effects->playToFlatToInit(sure, 1, 1);
}

void SaunaPopView::closeInto(int next) {
    SaunaView* station = getStation();
    if (!station)
        return;
    // The callback runs after the pop-out, when the station may already be gone; the weak pointer
    // then skips the step change.
    eng::WeakPtr<SaunaView> weakStation(station);
    station->removeSUINode(this, ADD_UI_POP, [weakStation, next]() {
        if (SaunaView* owner = weakStation.get())
            owner->changeStep(static_cast<SAUNA_STEP>(next));
    });
}
