#include "stations/sauna_spa/SPAChuiJianView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/particles/ParticleSystem.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/loaders/LumoDragonBonesManager.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "stations/sauna_spa/SPAView.h"

namespace {
constexpr const char* kMarker = "particle";
constexpr const char* kTapSound = "chuibei.mp3";
}  // namespace

void SPAChuiJianView::onRun() {
    addGrayLayer();
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio("2_chuijian.csb", ALIGN_CENTER, SCALE_FIT, 680, 1024);
    setUINode(ui);
    addChild(ui);
    if (eng::Node* spots = getSpots()) {
        for (eng::Node* spot : spots->getChildren())
            spot->setOpacity(kPending);
    }
    addTishi();
}

eng::Node* SPAChuiJianView::getSpots() const {
    eng::Node* ui = getUINode();
    return ui ? ui->getChildByName("tishi") : nullptr;
}

void SPAChuiJianView::setHandsVisible(bool visible) {
    eng::Node* ui = getUINode();
    for (const char* name : {"shou1", "shou2"}) {
        if (eng::Node* hand = ui ? ui->getChildByName(name) : nullptr)
            hand->setVisible(visible);
    }
}

void SPAChuiJianView::addTishi() {
    eng::Node* spots = getSpots();
    if (spots) {
        for (eng::Node* spot : spots->getChildren()) {
            if (spot->getOpacity() == kSpotDone)
                continue;
            spot->setOpacity(kMarked);
            if (eng::ParticleSystem* marker = eng::ParticleSystem::create("chuibei.plist")) {
                marker->setName(kMarker);
                marker->setPosition(spot->getPosition());
                getUINode()->addChild(marker);
            }
            return;
        }
    }
    auto* spa = dynamic_cast<SPAView*>(getParent());
    if (!spa)
        return;
    eng::WeakPtr<SPAView> weakSpa(spa);
    spa->removeSUINode(this, ADD_UI_POP, [weakSpa]() {
        if (SPAView* station = weakSpa.get())
            station->changeStep(SPA_STEP_STONES);
    });
}

bool SPAChuiJianView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    if (eng::Node* spots = getSpots()) {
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
    eng::Node* spots = getSpots();
    eng::Node* marked = nullptr;
    for (eng::Node* spot : spots ? spots->getChildren() : std::vector<eng::Node*>()) {
        if (spot->getOpacity() == kMarked) {
            marked = spot;
            break;
        }
    }
    if (!marked)
        return;
    marked->setOpacity(kSpotDone);
    eng::Node* ui = getUINode();
    ui->removeChildByName(kMarker);
    setHandsVisible(false);
    LumoSoundManager::getInstance()->onPlayLoopEffect(kTapSound);

    DragonBonesView* tapping = LumoDragonBonesManager::getActionNodeFromDragonBones(
        "dragonbone/chuibei/chuibei_ske.json", "dragonbone/chuibei/chuibei_tex.json", ALIGN_NONE,
        SCALE_NONE, -1);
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
