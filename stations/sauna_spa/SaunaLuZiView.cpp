/*
 * Lets the player lay stones in a basin and then heats them. The choice is kept in LumoData, not
 * in the view: a drop stores the item's tag there, and addShiTou reads it back to dress the plain
 * basin and its glowing twin. Confirming fades the twin in, which also locks the tray, and when
 * the fade ends the station's stove is redrawn before the pop-up closes into the bucket step.
 */
#include "stations/sauna_spa/SaunaLuZiView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Sequence.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/toolkit/Marker.h"
#include "stations/sauna_spa/SaunaPictures.h"
#include "stations/sauna_spa/SaunaView.h"

namespace {
constexpr const char* kStones = "shitou";
constexpr const char* kGlowingStones = "shitou_hong";
}  // namespace

SaunaLuZiView::SaunaLuZiView() : SaunaPopView(Design{"1_luzi.csb", "huoshanshi_ui", "huopen"}) {}

void SaunaLuZiView::onPrepare() {
    // This must come before the hiding below: with a stone number already stored, addShiTou would
    // bring up "sure", and the loop takes it away again.
    addShiTou();
    for (const char* name : {kGlowingStones, "sure"}) {
        if (eng::Node* node = findUINode(name))
            node->setVisible(false);
    }
}

// The glow's visibility doubles as the "heating has begun" flag. A missing glow node also forbids
// dragging.
bool SaunaLuZiView::getCanDrag() const {
    eng::Node* glow = findUINode(kGlowingStones);
    return glow && !glow->isVisible();
}

bool SaunaLuZiView::getSureCounts() const {
    return LumoData::getInstance()->getShiTouNum() > 0;
}

void SaunaLuZiView::onDropped(eng::Node* item) {
    LumoData::getInstance()->setShiTouNum(item->getTag());
    addShiTou();
}

void SaunaLuZiView::addShiTou() {
    const int stones = LumoData::getInstance()->getShiTouNum();
    eng::Node* basin = findUINode(kStones);
    if (!basin)
        return;
    if (stones < 1) {
        basin->setVisible(false);
        return;
    }
    basin->setVisible(true);
    SaunaPictures::setPicture(basin, SaunaPictures::numbered("1/1/shitou", stones));
    // The glow is still hidden here; its picture is kept in step with the basin so that the later
    // fade shows the same choice.
    SaunaPictures::setPicture(findUINode(kGlowingStones),
                              SaunaPictures::numbered("1/1/shitou_hong", stones));
    LumoEffectManager* effects = LumoEffectManager::getInstance();
    effects->playToFlatToInit(basin, 1, 1);
    effects->addDressUpPar(basin);
    showSure();
}

void SaunaLuZiView::addJiaReAction() {
    eng::Node* glow = findUINode(kGlowingStones);
    if (!glow)
        return;
    glow->setVisible(true);
    glow->setOpacity(0);
    glow->runAction(eng::Sequence::create(
        {eng::FadeTo::create(kConfirmDuration, Marker::kDone), eng::CallFunc::create([this]() {
             if (SaunaView* station = getStation())
                 station->addLuZi();
             closeInto(SAUNA_STEP_BUCKET);
         })}));
}
