/*
 * Lets the player pick an open stop on the station map and walks a flag there before the scene
 * changes. onRun loads the map, places the flag through addFlag and then starts its idle hop. A
 * touch that begins and ends on one stop reaches onSeleteScene, which turns the points from
 * getPositionList into a walk. The stored map id changes only on arrival, so until then it marks
 * where the walk starts.
 */
#include "screens/MapView.h"

#include <algorithm>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/JumpTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "screens/AchievementTitleView.h"
#include "screens/DailyManager.h"
#include "screens/DailyView.h"
#include "screens/MapManager.h"
#include "screens/PingFenManager.h"

namespace {
constexpr const char* kFlag = "flag";
constexpr const char* kPath = "lujing";
constexpr const char* kStep = "step";
constexpr const char* kGround = "dibiao";
constexpr float kStepScale = 0.92f;
constexpr float kWalkingFlagScale = 0.65f;
constexpr float kIdlePause = 3;
constexpr float kJumpHeight = 50;
constexpr float kJumpDuration = 0.5f;
constexpr float kLandDuration = 0.1f;
}  // namespace

void MapView::onRun() {
    eng::Node* background =
        LumoReaderManager::getNodeFromStudio("ditu_bj.csb", ALIGN_CENTER, SCALE_COVER, 680, 1024);
    setUIBgNode(background);
    addChild(background);
    eng::Node* map =
        LumoReaderManager::getActionNodeFromStudio("ditu.csb", ALIGN_CENTER, SCALE_FIT, true);
    setUINode(map);
    addChild(map);

    if (AchievementTitleView* title = eng::createView<AchievementTitleView>())
        addChild(title, kTitleZ);

    addFlag();

    if (eng::Node* flag = map->getChildByName(kFlag)) {
        // The hop is built from the position and scale the flag has now, so addFlag has to run
        // before it.
        const float s = flag->getScale();
        // One round takes 3 + 0.5 + 3 * 0.1 = 3.8 s: a pause, a jump on the spot, a squash, a
        // stretch, and the return to scale s that the next round starts from.
        flag->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::DelayTime::create(kIdlePause),
             eng::JumpTo::create(kJumpDuration, flag->getPosition(), kJumpHeight, 1),
             eng::ScaleTo::create(kLandDuration, s * 1.1f, s * 0.7f),
             eng::ScaleTo::create(kLandDuration, s * 0.9f, s * 1.1f),
             eng::ScaleTo::create(kLandDuration, s)})));
    }

    // On the view itself, so leaving the map earlier cancels them.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kChecksDelay), eng::CallFunc::create([this]() {
             if (DailyManager::getInstance()->onOpenDailyView()) {
                 if (DailyView* daily = eng::createView<DailyView>())
                     addChild(daily);
             }
             // Runs whether or not the daily board opened, so each stay of 1.5 s on the map counts
             // as one rating check.
             PingFenManager::getInstance()->check_add_pingfen();
         })}));
}

// Finds the path point whose tag is the current map id. If none has it, the flag keeps its place
// from the layout.
void MapView::addFlag() {
    eng::Node* map = getUINode();
    eng::Node* flag = map ? map->getChildByName(kFlag) : nullptr;
    eng::Node* path = map ? map->getChildByName(kPath) : nullptr;
    if (!flag || !path)
        return;
    const int current = LumoData::getInstance()->getMapID();
    for (eng::Node* point : path->getChildren()) {
        if (point->getTag() == current) {
            flag->setPosition(point->getPosition());
            return;
        }
    }
}

bool MapView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    eng::Node* map = getUINode();
    if (getIsClose() || !map)
        return false;
    const std::vector<eng::Node*>& children = map->getChildren();
    // The top-most first: later children lie above earlier ones.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        eng::Node* child = *it;
        // A stop's step and its ground mark both carry the stop number as their tag, so either one
        // can be pressed.
        if (child->getName() != kStep && child->getName() != kGround)
            continue;
        if (!getIsClickNode(child, touch->getLocation()))
            continue;
        // A closed stop does not end the search, so an open one lying beneath it can still take
        // the press.
        if (!MapManager::getInstance()->getMap(child->getTag()).open)
            continue;
        setClickNode(child);
        return true;
    }
    return false;
}

// The release has to lie on the stop that was pressed; sliding off it drops the choice and leaves
// the map open to another.
void MapView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* stop = getClickNode();
    if (!stop || !getIsClickNode(stop, touch->getLocation()))
        return;
    setIsClose(true);
    onSeleteScene(stop);
}

void MapView::onSeleteScene(eng::Node* stop) {
    const int target = stop->getTag();
    const int current = LumoData::getInstance()->getMapID();
    LumoSoundManager::getInstance()->onPlayEffect("click_btn.mp3");

    eng::Node* map = getUINode();
    LumoEffectManager* effects = LumoEffectManager::getInstance();
    if (stop->getName() == kStep) {
        effects->playToFlatToInit(stop, kStepScale, kStepScale);
        for (eng::Node* child : map->getChildren()) {
            if (child->getName() == kGround && child->getTag() == target) {
                effects->playToFlatToInit(child, 1, 1);
                break;
            }
        }
    } else {
        effects->playToFlatToInit(stop, 1, 1);
    }

    // Scene values follow the stop numbers at a distance of 3: stop 1 gives 4 and stop 6 gives 9.
    // A change to the order of CURRENTSCENE has to keep that.
    auto arrive = [target]() {
        LumoData::getInstance()->setMapID(target);
        LumoScreenManager::getInstance()->changeScene(static_cast<CURRENTSCENE>(target + 3), true);
    };

    eng::Node* flag = map->getChildByName(kFlag);
    if (!flag) {
        runAction(eng::Sequence::create(
            {eng::DelayTime::create(kArriveDelay), eng::CallFunc::create(arrive)}));
        return;
    }
    // Ends the idle hop, which would otherwise pull the flag back during the walk. It may stop in
    // the middle of a squash, so the scale is set afresh.
    flag->stopAllActions();
    flag->setScale(kWalkingFlagScale);

    // Has to be handled before getPositionList, which looks for the end only after the starting
    // point and with equal numbers would run on past the stop.
    if (target == current) {
        flag->runAction(eng::Sequence::create(
            {eng::DelayTime::create(kSameStopDelay), eng::CallFunc::create(arrive)}));
        return;
    }

    std::vector<eng::Vec2> points = getPositionList(stop);
    // The list runs from the lower stop to the higher, so a walk from 4 to 2 needs it turned
    // round.
    if (target < current)
        std::reverse(points.begin(), points.end());
    // The first move leads to the point of the current stop, where addFlag put the flag, so it
    // stands still for one step. Five points take 5 * 0.5 + 0.2 = 2.7 s; with no points the flag
    // just waits 0.2 s and arrives.
    std::vector<eng::FiniteTimeAction*> walk;
    for (const eng::Vec2& point : points)
        walk.push_back(eng::MoveTo::create(kStepDuration, point));
    walk.push_back(eng::DelayTime::create(kArriveDelay));
    walk.push_back(eng::CallFunc::create(arrive));
    flag->runAction(eng::Sequence::create(walk));
}

// Relies on the path's children lying in walking order; points between the two stops are taken
// whatever their tag. With tags 1, 0, 2, 0, 3, current stop 3 and chosen stop 2, it collects the
// last three. The list stays empty if the lower tag is absent and runs to the end of the path if
// the higher one is.
std::vector<eng::Vec2> MapView::getPositionList(eng::Node* stop) {
    std::vector<eng::Vec2> points;
    eng::Node* map = getUINode();
    eng::Node* path = map ? map->getChildByName(kPath) : nullptr;
    if (!path || !stop)
        return points;
    const int current = LumoData::getInstance()->getMapID();
    const int lo = std::min(stop->getTag(), current);
    const int hi = std::max(stop->getTag(), current);
    bool collecting = false;
    for (eng::Node* point : path->getChildren()) {
        if (!collecting) {
            if (point->getTag() != lo)
                continue;
            collecting = true;
            points.push_back(point->getPosition());
            continue;
        }
        points.push_back(point->getPosition());
        if (point->getTag() == hi)
            break;
    }
    return points;
}
