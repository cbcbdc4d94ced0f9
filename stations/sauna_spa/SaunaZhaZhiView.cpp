/*
 * Runs the juicer as a chain of timed actions and touches that moves the station forward. The
 * jug's hop asks the station for the fruit step, the jug's return for the switch step, and the
 * risen juice for the pouring step. Touches are judged by this view's own step_, which is set only
 * in changeStep, so a gesture works once that step has been handed over. The jug is dragged
 * through the base class's drop node and its copy, while the switch uses the click node; one press
 * starts at most one of the two.
 */
#include "stations/sauna_spa/SaunaZhaZhiView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/JumpTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoHeadManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/Marker.h"
#include "stations/sauna_spa/SaunaPictures.h"

namespace {
// The paths nest: the jug lies inside the juicer, and the fruit and the juice both lie inside the
// jug.
constexpr const char* kJuicer = "zhazhiji";
constexpr const char* kJug = "zhazhiji/zhazhiji";
constexpr const char* kFruit = "zhazhiji/zhazhiji/shuiguo";
constexpr const char* kJuice = "zhazhiji/zhazhiji/guozhi";
constexpr const char* kSwitch = "zhazhiji/kaiguan";
// Looked up in the station's layout, not in the juicer's own.
constexpr const char* kStationCup = "beizi";
constexpr const char* kRunSound = "jiaobanji.mp3";
const eng::Vec2 kHopBy(200, -100);
}  // namespace

SaunaZhaZhiView* SaunaZhaZhiView::findIn(eng::Node* station) {
    // A null station, an absent child and a child of another type all end as null with the same
    // warning, so callers must test the result.
    auto* juicer =
        dynamic_cast<SaunaZhaZhiView*>(station ? station->getChildByName(kName) : nullptr);
    if (!juicer)
        ENG_LOGW("sauna", "the station has no juicer \"%s\"; skipped", kName);
    return juicer;
}

// Null when the parent is not a SaunaView; each use below tests for that.
SaunaView* SaunaZhaZhiView::getStation() const {
    return dynamic_cast<SaunaView*>(getParent());
}

void SaunaZhaZhiView::onRun() {
    // The layout has to be loaded before any findUINode call, and both home positions are read
    // before anything moves, because later actions return to them.
    addLayout("1_zhazhi.csb", ALIGN_CENTER, SCALE_FIT);
    if (eng::Node* jug = findUINode(kJug))
        jugHome_ = jug->getPosition();
    if (eng::Node* fruit = findUINode(kFruit)) {
        fruitHome_ = fruit->getPosition();
        fruit->setVisible(false);
    }
    // Only the height is flattened, so the juice can grow to full scale in addZhaZhiAction.
    if (eng::Node* juice = findUINode(kJuice))
        juice->setScaleY(0);
    runAfter(kHopDelay, [this]() { addJumpAction(); });
}

void SaunaZhaZhiView::addJumpAction() {
    eng::Node* jug = findUINode(kJug);
    if (!jug)
        return;
    // The fruit step is requested only after the jug has landed, 200 across and 100 down from its
    // home.
    jug->runAction(
        eng::Sequence::create({eng::JumpTo::create(kHopDuration, jugHome_ + kHopBy, kHopHeight, 1),
                               eng::CallFunc::create([this]() {
                                   if (SaunaView* station = getStation())
                                       station->changeStep(SAUNA_STEP_FRUIT);
                               })}));
}

void SaunaZhaZhiView::addShuiGuo() {
    eng::Node* fruit = findUINode(kFruit);
    if (!fruit)
        return;
    fruit->setVisible(true);
    SaunaPictures::setPicture(
        fruit, SaunaPictures::numbered("1/1/shuiguo", LumoData::getInstance()->getShuiGuoNum()));
    // A fall still running from an earlier choice would compete for the position, so it is stopped
    // before the fruit starts again 300 above its home.
    fruit->stopAllActions();
    fruit->setPosition(fruitHome_ + eng::Vec2(0, kFruitDrop));
    fruit->runAction(eng::MoveTo::create(kFruitFall, fruitHome_));
}

// Records the step and shows its hint, but does not move the station; progress is requested
// through the station's own changeStep.
void SaunaZhaZhiView::changeStep(SAUNA_STEP step) {
    step_ = step;
    LumoHeadManager* hints = LumoHeadManager::getInstance();
    switch (step) {
        case SAUNA_STEP_JUG_BACK:
            hints->addMoveHead(findUINode(kJug), findUINode(kJuicer));
            break;
        case SAUNA_STEP_SWITCH:
            hints->addClickHead(findUINode(kSwitch), HEAD_CENTER);
            break;
        case SAUNA_STEP_POUR_JUICE: {
            SaunaView* station = getStation();
            hints->addMoveHead(findUINode(kJug),
                               station ? station->findUINode(kStationCup) : nullptr);
            break;
        }
        default:
            break;
    }
}

bool SaunaZhaZhiView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    const eng::Vec2 at = touch->getLocation();
    eng::Node* button = findUINode(kSwitch);
    // The switch's opacity doubles as a flag: a press counts only while it equals kDone, and then
    // changes it to kTouched.
    eng::Node* jug = findUINode(kJug);
    if (step_ == SAUNA_STEP_SWITCH && getIsClickNode(button, at) &&
        button->getOpacity() == Marker::kDone) {
        LumoHeadManager::getInstance()->removeClickHead();
        button->setOpacity(Marker::kTouched);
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
    eng::Node* jug = findUINode(kJug);
    eng::Sprite* copy = getDropingView();
    // Once a drop has hidden the copy, further moves of the same finger stop here, so the switch
    // step is not requested again.
    if (!jug || getDropNode() != jug || !copy || !copy->isVisible())
        return;
    const eng::Vec2 at = touch->getLocation();
    if (step_ == SAUNA_STEP_JUG_BACK && getIsClickNode(findUINode(kJuicer), at)) {
        copy->setVisible(false);
        jug->setVisible(true);
        jug->setPosition(jugHome_);
        if (SaunaView* station = getStation())
            station->changeStep(SAUNA_STEP_SWITCH);
    }
    SaunaView* station = getStation();
    // A move that has just put the jug back cannot also pour, since that needs step 10 and the
    // branch above asked for step 9.
    if (step_ == SAUNA_STEP_POUR_JUICE && station &&
        getIsClickNode(station->findUINode(kStationCup), at)) {
        station->addDaoGuoZhiAction();
        copy->setVisible(false);
        jug->setOpacity(0);
        // The juicer goes 2 s from now, maybe under a finger still down: the drag ends here, so
        // its copy cannot outlive the juicer and leave the effect layer's guard up.
        onDropEnd(touch);
        // With the drop node cleared, the later release skips onDropEnd in onTouchEnded and the
        // drag is not ended twice.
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
    eng::Node* juicer = findUINode(kJuicer);
    eng::Node* juice = findUINode(kJuice);
    if (!juicer || !juice)
        return;
    // One swing to each side takes 0.4 s and repeats without end, so the juice's callback must
    // stop it, after about ten swings in 4 s.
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
             if (eng::Node* rocking = findUINode(kJuicer)) {
                 // The rocking can be cut off at any angle up to 10 degrees either way, so the
                 // juicer is set upright again.
                 rocking->setRotation(0);
                 rocking->stopAllActions();
             }
         })}));
}
