/*
 * Lets the player choose a lotion bottle and pours it into the bucket. Each drop stores the
 * lotion's number in LumoData and shows that bottle over the bucket; the choice can be changed
 * until "sure" is released. The pour then runs as a studio animation while the lotion in the
 * bucket fades in over the same time. When it ends, the station's water is redrawn from the stored
 * number and the pop-up closes into the ladle step.
 */
#include "stations/sauna_spa/SaunaShuiTongView.h"

#include <string>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/Marker.h"
#include "stations/sauna_spa/SaunaPictures.h"
#include "stations/sauna_spa/SaunaView.h"

namespace {
constexpr const char* kBottle = "baoyangyeping";
constexpr const char* kLotionInBucket = "tong/baoyangye";
constexpr const char* kPourSound = "daoshui.mp3";
}  // namespace

SaunaShuiTongView::SaunaShuiTongView()
    : SaunaPopView(Design{"1_shuitong.csb", "baoyangye_ui", "tong"}) {}

void SaunaShuiTongView::onPrepare() {
    for (const char* name : {kBottle, "sure"}) {
        if (eng::Node* node = findUINode(name))
            node->setVisible(false);
    }
}

bool SaunaShuiTongView::getCanDrag() const {
    // The bottle leaves the picture when the pour starts.
    eng::Node* bottle = findUINode(kBottle);
    // Opacity is tested rather than visibility, because the bottle is still hidden before the
    // first drop and dragging must work then.
    return bottle && bottle->getOpacity() == Marker::kDone;
}

void SaunaShuiTongView::onDropped(eng::Node* item) {
    const int lotion = item->getTag();
    LumoData::getInstance()->setBaoYangShuiNum(lotion);
    if (eng::Node* bottle = findUINode(kBottle)) {
        bottle->setVisible(true);
        // Lotion 2 gives "1/1/baoyangye02.png": the zero belongs to the prefix, not to the number.
        SaunaPictures::setPicture(bottle, SaunaPictures::numbered("1/1/baoyangye0", lotion));
        LumoEffectManager::getInstance()->playToFlatToInit(bottle, 1, 1);
    }
    showSure();
}

void SaunaShuiTongView::addDaoAction() {
    // This also locks the tray through getCanDrag, so the lotion cannot change during the pour.
    if (eng::Node* bottle = findUINode(kBottle))
        bottle->setOpacity(0);
    LumoSoundManager::getInstance()->onPlayLoopEffect(kPourSound);
    const int lotion = LumoData::getInstance()->getBaoYangShuiNum();
    eng::Node* pour = LumoReaderManager::getActionNodeFromStudio(
        "1_shuitong_dao_animate" + std::to_string(lotion) + ".csb", ALIGN_NONE, SCALE_NONE, false);
    getUINode()->addChild(pour);
    // The sequence runs on the pour node, which removes itself last. The looped sound has to be
    // stopped here, as nothing else in the pop-up ends it.
    pour->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kConfirmDuration), eng::CallFunc::create([this]() {
             LumoSoundManager::getInstance()->onStopLoopEffect(kPourSound);
             if (SaunaView* station = getStation())
                 station->addShui();
             closeInto(SAUNA_STEP_LADLE);
         }),
         eng::RemoveSelf::create()}));

    // The lotion in the bucket has its own pictures under "1/2", apart from the station's bucket
    // under "1/1".
    if (eng::Node* lotionInBucket = findUINode(kLotionInBucket)) {
        SaunaPictures::setPicture(lotionInBucket, SaunaPictures::numbered("1/2/shui", lotion));
        lotionInBucket->setOpacity(0);
        lotionInBucket->runAction(eng::FadeTo::create(kConfirmDuration, Marker::kDone));
    }
}
