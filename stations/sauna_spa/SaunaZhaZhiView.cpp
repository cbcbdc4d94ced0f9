#include "stations/sauna_spa/SaunaZhaZhiView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/JumpTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoHeadManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "stations/sauna_spa/SaunaPictures.h"

namespace {
constexpr const char* kJuicer = "zhazhiji";
constexpr const char* kJug = "zhazhiji/zhazhiji";
constexpr const char* kFruit = "zhazhiji/zhazhiji/shuiguo";
constexpr const char* kJuice = "zhazhiji/zhazhiji/guozhi";
constexpr const char* kSwitch = "zhazhiji/kaiguan";
constexpr const char* kStationCup = "beizi";
constexpr const char* kRunSound = "jiaobanji.mp3";
const eng::Vec2 kHopBy(200, -100);
}  // namespace

SaunaZhaZhiView* SaunaZhaZhiView::findIn(eng::Node* station) {
    auto* juicer =
        dynamic_cast<SaunaZhaZhiView*>(station ? station->getChildByName(kName) : nullptr);
    if (!juicer)
        ENG_LOGW("sauna", "the station has no juicer \"%s\"; skipped", kName);
    return juicer;
}

eng::Node* SaunaZhaZhiView::getUIChild(const char* path) const {
    return SaunaPictures::find(getUINode(), path);
}

SaunaView* SaunaZhaZhiView::getStation() const {
    return dynamic_cast<SaunaView*>(getParent());
}

void SaunaZhaZhiView::onRun() {
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio680_1024("1_zhazhi.csb", ALIGN_CENTER, SCALE_FIT);
    setUINode(ui);
    addChild(ui);
    if (eng::Node* jug = getUIChild(kJug))
        jugHome_ = jug->getPosition();
    if (eng::Node* fruit = getUIChild(kFruit)) {
        fruitHome_ = fruit->getPosition();
        fruit->setVisible(false);
    }
    if (eng::Node* juice = getUIChild(kJuice))
        juice->setScaleY(0);
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kHopDelay), eng::CallFunc::create([this]() { addJumpAction(); })}));
}

void SaunaZhaZhiView::addJumpAction() {
    eng::Node* jug = getUIChild(kJug);
    if (!jug)
        return;
    jug->runAction(
        eng::Sequence::create({eng::JumpTo::create(kHopDuration, jugHome_ + kHopBy, kHopHeight, 1),
                               eng::CallFunc::create([this]() {
                                   if (SaunaView* station = getStation())
                                       station->changeStep(SAUNA_STEP_FRUIT);
                               })}));
}

void SaunaZhaZhiView::addShuiGuo() {
    eng::Node* fruit = getUIChild(kFruit);
    if (!fruit)
        return;
    fruit->setVisible(true);
    SaunaPictures::setPicture(
        fruit, SaunaPictures::numbered("1/1/shuiguo", LumoData::getInstance()->getShuiGuoNum()));
    fruit->stopAllActions();
    fruit->setPosition(fruitHome_ + eng::Vec2(0, kFruitDrop));
    fruit->runAction(eng::MoveTo::create(kFruitFall, fruitHome_));
}

void SaunaZhaZhiView::changeStep(SAUNA_STEP step) {
    step_ = step;
    LumoHeadManager* hints = LumoHeadManager::getInstance();
    switch (step) {
        case SAUNA_STEP_JUG_BACK:
            hints->addMoveHead(getUIChild(kJug), getUIChild(kJuicer));
            break;
        case SAUNA_STEP_SWITCH:
            hints->addClickHead(getUIChild(kSwitch), HEAD_CENTER);
            break;
        case SAUNA_STEP_POUR_JUICE: {
            SaunaView* station = getStation();
            hints->addMoveHead(getUIChild(kJug),
                               station ? station->getUIChild(kStationCup) : nullptr);
            break;
        }
        default:
            break;
    }
}

bool SaunaZhaZhiView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    const eng::Vec2 at = touch->getLocation();
    eng::Node* button = getUIChild(kSwitch);
    eng::Node* jug = getUIChild(kJug);
    if (step_ == SAUNA_STEP_SWITCH && getIsClickNode(button, at) && button->getOpacity() == 255) {
        LumoHeadManager::getInstance()->removeClickHead();
        button->setOpacity(kSwitchPressed);
        setClickNode(button);
    } else if ((step_ == SAUNA_STEP_JUG_BACK || step_ == SAUNA_STEP_POUR_JUICE) &&
               getIsClickNode(jug, at)) {
        LumoHeadManager::getInstance()->removeMoveHead(MOVEHEAD_REMOVE);
        setDropNode(jug);
        onDropBegin(touch, "", false, false);
    }
    // Taken in every case: nothing under the juicer sees it.
    return true;
}

void SaunaZhaZhiView::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* jug = getUIChild(kJug);
    eng::Sprite* copy = getDropingView();
    if (!jug || getDropNode() != jug || !copy || !copy->isVisible())
        return;
    const eng::Vec2 at = touch->getLocation();
    if (step_ == SAUNA_STEP_JUG_BACK && getIsClickNode(getUIChild(kJuicer), at)) {
        copy->setVisible(false);
        jug->setVisible(true);
        jug->setPosition(jugHome_);
        if (SaunaView* station = getStation())
            station->changeStep(SAUNA_STEP_SWITCH);
    }
    SaunaView* station = getStation();
    if (step_ == SAUNA_STEP_POUR_JUICE && station &&
        getIsClickNode(station->getUIChild(kStationCup), at)) {
        station->addDaoGuoZhiAction();
        copy->setVisible(false);
        jug->setOpacity(0);
        // The juicer goes 2 s from now, maybe under a finger still down: the drag ends here, so
        // its copy cannot outlive the juicer and leave the effect layer's guard up.
        onDropEnd(touch);
        setDropNode(nullptr);
        return;
    }
    onDropMove(touch);
}

void SaunaZhaZhiView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    if (getDropNode())
        onDropEnd(touch);
    eng::Node* pressed = getClickNode();
    setClickNode(nullptr);
    // Only the switch becomes the click node; the release point is not tested.
    if (pressed)
        addZhaZhiAction();
}

void SaunaZhaZhiView::addZhaZhiAction() {
    LumoSoundManager::getInstance()->onPlayLoopEffect(kRunSound);
    eng::Node* juicer = getUIChild(kJuicer);
    eng::Node* juice = getUIChild(kJuice);
    if (!juicer || !juice)
        return;
    juicer->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::RotateTo::create(kRockDuration, kRockAngle),
                               eng::RotateTo::create(kRockDuration, -kRockAngle)})));
    SaunaPictures::setPicture(
        juice, SaunaPictures::numbered("1/1/guozhi", LumoData::getInstance()->getShuiGuoNum()));
    juice->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(kJuiceDuration, 1), eng::CallFunc::create([this]() {
             LumoSoundManager::getInstance()->onStopLoopEffect(kRunSound);
             if (SaunaView* station = getStation())
                 station->changeStep(SAUNA_STEP_POUR_JUICE);
             if (eng::Node* rocking = getUIChild(kJuicer)) {
                 rocking->setRotation(0);
                 rocking->stopAllActions();
             }
         })}));
}
