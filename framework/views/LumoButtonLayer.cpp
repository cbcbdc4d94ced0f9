#include "framework/views/LumoButtonLayer.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Ref.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoRootLayers.h"
#include "platform/promo/MoreGamesBtnView.h"

LumoButtonLayer* LumoButtonLayer::getInstance() {
    static LumoButtonLayer* instance = [] {
        LumoButtonLayer* layer = createRootLayer<LumoButtonLayer>();
        if (layer)
            layer->onRun();
        return layer;
    }();
    return instance;
}

void LumoButtonLayer::onRun() {
    eng::Node* next = eng::Node::create();
    next->setName("next");
    addChild(next);
    next_ = next;

    MoreGamesBtnView* moreGames = eng::createView<MoreGamesBtnView>();
    if (moreGames) {
        addChild(moreGames);
        moreGames_ = moreGames;
    }

    eng::Node* ccNode = eng::Node::create();
    ccNode->setName("cc_node");
    addChild(ccNode);
    ccNode_ = ccNode;
}

void LumoButtonLayer::changeScene() {
    const CURRENTSCENE scene = LumoScreenManager::getInstance()->getCurrentScene();
    setVisible(scene != SCENE_LOGO && scene != SCENE_HOME);
    if (eng::Node* next = next_.get())
        next->setVisible(scene != SCENE_MAP && scene != SCENE_SHOW);
}

void LumoButtonLayer::setNextVisible(bool show) {
    eng::Node* next = next_.get();
    if (!next)
        return;
    if (next->isVisible() && show)
        return;
    next->setVisible(show);
    if (!show)
        return;
    LumoEffectLayer::getInstance()->addParticle("xiaoxing.plist", next);
    LumoSoundManager::getInstance()->onPlayEffect("lingling.mp3");
}

bool LumoButtonLayer::getCanBeShowFull() {
    const bool allowed = isCanShowFull_;
    if (allowed) {
        isCanShowFull_ = false;
        if (eng::Node* ccNode = ccNode_.get()) {
            ccNode->runAction(eng::Sequence::create(
                {eng::DelayTime::create(kInterstitialPause),
                 eng::CallFunc::create([this]() { isCanShowFull_ = true; })}));
        }
    }
    return allowed;
}

void LumoButtonLayer::setBannerClose() {
    eng::Node* ccNode = ccNode_.get();
    if (!ccNode)
        return;
    ccNode->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kBannerPause),
         eng::CallFunc::create([]() { LumoData::getInstance()->setBannerClose(false); })}));
}
