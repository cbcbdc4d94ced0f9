#include "stations/sauna_spa/SaunaPopView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/WeakPtr.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoHeadManager.h"
#include "stations/sauna_spa/SaunaPictures.h"
#include "stations/sauna_spa/SaunaView.h"

namespace {
constexpr const char* kTray = "tool";
constexpr const char* kSure = "sure";
}  // namespace

eng::Node* SaunaPopView::getUIChild(const std::string& path) const {
    return SaunaPictures::find(getUINode(), path);
}

SaunaView* SaunaPopView::getStation() const {
    return dynamic_cast<SaunaView*>(getParent());
}

void SaunaPopView::onRun() {
    addGrayLayer();
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio680_1024(design_.layout, ALIGN_CENTER, SCALE_FIT);
    setUINode(ui);
    addChild(ui);
    onPrepare();
    runAction(
        eng::Sequence::create({eng::DelayTime::create(kHintDelay), eng::CallFunc::create([this]() {
                                   LumoHeadManager::getInstance()->addMoveHead(
                                       getUIChild(std::string(kTray) + "/" + design_.hintItem),
                                       getUIChild(design_.target));
                               })}));
}

bool SaunaPopView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    if (getIsClose())
        return true;
    const eng::Vec2 at = touch->getLocation();
    eng::Node* tray = getUIChild(kTray);
    if (tray && getCanDrag()) {
        for (eng::Node* item : tray->getChildren()) {
            if (!getIsClickNode(item, at))
                continue;
            LumoHeadManager::getInstance()->removeMoveHead(MOVEHEAD_REMOVE);
            setDropNode(item);
            onDropBegin(touch, "", false, false);
            return true;
        }
    }
    eng::Node* sure = getUIChild(kSure);
    if (getIsClickNode(sure, at) && getSureCounts())
        setClickNode(sure);
    return true;
}

void SaunaPopView::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* dragged = getDropNode();
    eng::Sprite* copy = getDropingView();
    if (!dragged || !copy || !copy->isVisible())
        return;
    if (getIsClickNode(getUIChild(design_.target), touch->getLocation())) {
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
    pressed->setVisible(false);
    onConfirm();
}

void SaunaPopView::showSure() {
    eng::Node* sure = getUIChild(kSure);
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
    eng::WeakPtr<SaunaView> weakStation(station);
    station->removeSUINode(this, ADD_UI_POP, [weakStation, next]() {
        if (SaunaView* owner = weakStation.get())
            owner->changeStep(static_cast<SAUNA_STEP>(next));
    });
}
