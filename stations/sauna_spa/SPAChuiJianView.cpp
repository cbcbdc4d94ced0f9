/*
 * Runs a tap-and-wait loop over the hint spots, with each spot's opacity as the only record of
 * progress. Opening marks the first spot; a tap on an unfinished one finishes the marked one and
 * plays an animation in its place with the hands hidden, and the end of that animation marks the
 * next. When none is left, the view asks its parent station to remove it and hands over the change
 * to the stone step as a callback.
 */
#include "stations/sauna_spa/SPAChuiJianView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/particles/ParticleSystem.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/loaders/LumoDragonBonesManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/Marker.h"
#include "stations/sauna_spa/SPAView.h"

namespace {
constexpr const char* kMarker = "particle";
constexpr const char* kTapSound = "chuibei.mp3";
}  // namespace

void SPAChuiJianView::onRun() {
    addGrayLayer();
    addLayout("2_chuijian.csb", ALIGN_CENTER, SCALE_FIT);
    if (eng::Node* spots = findUINode("tishi")) {
        // At 1 of 255 a waiting spot can hardly be seen, yet it stays above the 0 that the hit
        // test refuses.
        for (eng::Node* spot : spots->getChildren())
            spot->setOpacity(kPending);
    }
    addTishi();
}

void SPAChuiJianView::setHandsVisible(bool visible) {
    for (const char* name : {"shou1", "shou2"}) {
        if (eng::Node* hand = findUINode(name))
            hand->setVisible(visible);
    }
}

void SPAChuiJianView::addTishi() {
    // Done spots are at 0, so the first child above 0 is the next in line. With three spots the
    // opacities go from 1,1,1 to 2,1,1 on opening, to 0,1,1 on a tap and to 0,2,1 when the tapping
    // ends.
    if (eng::Node* spot =
            Marker::firstChild(findUINode("tishi"), Marker::opacityAbove(kSpotDone))) {
        spot->setOpacity(kMarked);
        if (eng::ParticleSystem* marker = eng::ParticleSystem::create("chuibei.plist")) {
            marker->setName(kMarker);
            marker->setPosition(spot->getPosition());
            getUINode()->addChild(marker);
        }
        return;
    }
    auto* spa = dynamic_cast<SPAView*>(getParent());
    if (!spa)
        return;
    // The callback belongs to this view's own removal, so it holds the station weakly and uses
    // nothing of this view.
    eng::WeakPtr<SPAView> weakSpa(spa);
    spa->removeSUINode(this, ADD_UI_POP, [weakSpa]() {
        if (SPAView* station = weakSpa.get())
            station->changeStep(SPA_STEP_STONES);
    });
}

bool SPAChuiJianView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    if (eng::Node* spots = findUINode("tishi")) {
        for (eng::Node* spot : spots->getChildren()) {
            if (getIsClickNode(spot, touch->getLocation())) {
                setClickNode(spot);
                break;
            }
        }
    }
    return true;
}

void SPAChuiJianView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    // Any spot still to do plays the tapping on the marked one.
    if (getClickNode())
        addChuiJianAction();
}

void SPAChuiJianView::addChuiJianAction() {
    eng::Node* marked = Marker::firstChild(findUINode("tishi"), Marker::opacityIs(kMarked));
    if (!marked)
        return;
    // Done already when the animation starts: a tap during the 2 s finds no marked spot and
    // returns, so sound and animation are not doubled.
    marked->setOpacity(kSpotDone);
    eng::Node* ui = getUINode();
    ui->removeChildByName(kMarker);
    setHandsVisible(false);
    LumoSoundManager::getInstance()->onPlayLoopEffect(kTapSound);

    DragonBonesView* tapping = LumoDragonBonesManager::getActionNodeFromDragonBones(
        "dragonbone/chuibei/chuibei_ske.json", "dragonbone/chuibei/chuibei_tex.json", ALIGN_NONE,
        SCALE_NONE, -1);
    // Without its armature the 2 s still pass, so the spots go on.
    eng::Node* runner = tapping ? static_cast<eng::Node*>(tapping) : eng::Node::create();
    ui->addChild(runner);
    runner->setPosition(marked->getPosition());
    runner->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kTapDuration), eng::CallFunc::create([this]() {
             LumoSoundManager::getInstance()->onStopLoopEffect(kTapSound);
             setHandsVisible(true);
             addTishi();
         }),
         eng::RemoveSelf::create()}));
}
