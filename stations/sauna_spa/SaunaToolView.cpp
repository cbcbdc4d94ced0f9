#include "stations/sauna_spa/SaunaToolView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/EaseBackIn.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/WeakPtr.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoHeadManager.h"
#include "stations/sauna_spa/SaunaView.h"
#include "stations/sauna_spa/SaunaZhaZhiView.h"

struct SaunaToolView::Picker {
    const char* group;
    const char* button;
    const char* item;
    bool pulses;
    void (LumoData::*choose)(int);
    void (SaunaView::*refresh)();  // null: the fruit goes to the juicer instead
    SAUNA_STEP next;
};

namespace {
constexpr int kLeaveTag = 0x5a1;
constexpr const char* kSure = "sure";

const SaunaToolView::Picker kRobes{
    "tool1",         "yifu", "yifu_ui", true, &LumoData::setYuPaoNum, &SaunaView::addYiFu,
    SAUNA_STEP_STOVE};
const SaunaToolView::Picker kCups{
    "tool2",          "beizi", "beizi_ui", false, &LumoData::setBeiZiNum, &SaunaView::addBeiZi,
    SAUNA_STEP_JUICER};
const SaunaToolView::Picker kFruits{
    "tool3", "shuiguo",          "shuiguo_ui", false, &LumoData::setShuiGuoNum,
    nullptr, SAUNA_STEP_JUG_BACK};
const SaunaToolView::Picker* const kPickers[] = {&kRobes, &kCups, &kFruits};
}  // namespace

void SaunaToolView::onRun() {
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio680_1024("1_ui.csb", ALIGN_RIGHT_BOTTOM, SCALE_FIT);
    setUINode(ui);
    addChild(ui);
    // Hidden items are not hit: nothing on the bar can be tapped before a button comes in.
    if (eng::Node* tool = getToolNode()) {
        for (eng::Node* pickerGroup : tool->getChildren()) {
            for (eng::Node* item : pickerGroup->getChildren())
                item->setVisible(false);
        }
    }
}

SaunaView* SaunaToolView::getStation() const {
    return dynamic_cast<SaunaView*>(getParent());
}

eng::Node* SaunaToolView::group(const Picker& picker) const {
    eng::Node* tool = getToolNode();
    return tool ? tool->getChildByName(picker.group) : nullptr;
}

void SaunaToolView::addYiFu() {
    enter(kRobes);
}
void SaunaToolView::addBeiZi() {
    enter(kCups);
}
void SaunaToolView::addShuiGuo() {
    enter(kFruits);
}
void SaunaToolView::addYiFuList() {
    flyOut(kRobes);
}
void SaunaToolView::addBeiZiList() {
    flyOut(kCups);
}
void SaunaToolView::addShuiGuoList() {
    flyOut(kFruits);
}
void SaunaToolView::removeYiFu() {
    leave(kRobes);
}
void SaunaToolView::removeBeiZi() {
    leave(kCups);
}
void SaunaToolView::removeShuiGuo() {
    leave(kFruits);
}

void SaunaToolView::enter(const Picker& picker) {
    eng::Node* pickerGroup = group(picker);
    eng::Node* button = pickerGroup ? pickerGroup->getChildByName(picker.button) : nullptr;
    if (!button)
        return;
    button->setVisible(true);
    const eng::Vec2 home = button->getPosition();
    button->setPosition(home + eng::Vec2(kSlideDistance, 0));
    if (picker.pulses) {
        button->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::ScaleTo::create(kPulseDuration, kPulseBig),
                                   eng::ScaleTo::create(kPulseDuration, kPulseSmall)})));
    }
    button->runAction(eng::Sequence::create(
        {eng::EaseBackOut::create(eng::MoveTo::create(kMoveDuration, home)),
         eng::CallFunc::create(
             [button]() { LumoHeadManager::getInstance()->addClickHead(button, HEAD_CENTER); })}));
}

void SaunaToolView::flyOut(const Picker& picker) {
    eng::Node* pickerGroup = group(picker);
    eng::Node* button = pickerGroup ? pickerGroup->getChildByName(picker.button) : nullptr;
    if (!button)
        return;
    for (eng::Node* item : pickerGroup->getChildren()) {
        if (item->getName() != picker.item || item->isVisible())
            continue;
        item->setVisible(true);
        const eng::Vec2 place = item->getPosition();
        item->setPosition(button->getPosition());
        item->runAction(eng::EaseBackOut::create(eng::MoveTo::create(kMoveDuration, place)));
    }
}

void SaunaToolView::leave(const Picker& picker) {
    eng::Node* pickerGroup = group(picker);
    if (!pickerGroup || pickerGroup->getActionByTag(kLeaveTag))
        return;
    eng::Action* exit = eng::Sequence::create(
        {eng::EaseBackIn::create(eng::MoveTo::create(kMoveDuration, eng::Vec2(0, kLeaveDrop))),
         eng::Hide::create()});
    exit->setTag(kLeaveTag);
    pickerGroup->runAction(exit);
}

void SaunaToolView::choose(const Picker& picker, eng::Node* item) {
    eng::Node* pickerGroup = item->getParent();
    for (eng::Node* other : pickerGroup->getChildren()) {
        if (other->getName() == item->getName())
            other->setColor(eng::Color3B::WHITE);
    }
    LumoEffectManager* effects = LumoEffectManager::getInstance();
    effects->playToFlatToInit(item, 1, 1);
    item->setColor(eng::Color3B(kChosenGrey, kChosenGrey, kChosenGrey));
    (LumoData::getInstance()->*picker.choose)(item->getTag());

    SaunaView* station = getStation();
    if (picker.refresh && station)
        (station->*picker.refresh)();

    // "sure" comes with the first choice only, with its sparkles.
    eng::Node* sure = pickerGroup->getChildByName(kSure);
    if (sure && !sure->isVisible()) {
        sure->setVisible(true);
        effects->addDressUpPar(sure);
        effects->playToFlatToInit(sure, 1, 1);
    }

    if (!picker.refresh) {
        if (SaunaZhaZhiView* juicer = SaunaZhaZhiView::findIn(station))
            juicer->addShuiGuo();
    }
}

void SaunaToolView::onToolClick(eng::Touch* /*touch*/) {
    eng::Node* tapped = getClickNode();
    if (!tapped)
        return;
    for (const Picker* picker : kPickers) {
        eng::Node* pickerGroup = group(*picker);
        if (!pickerGroup || tapped->getParent() != pickerGroup)
            continue;
        // A group on its way out takes no more taps.
        if (pickerGroup->getActionByTag(kLeaveTag))
            return;
        const std::string& name = tapped->getName();
        if (name == picker->button) {
            // Also stops the entrance, so no tap hint comes when the move would have ended.
            tapped->stopAllActions();
            if (picker->pulses)
                tapped->setScale(1);
            LumoHeadManager::getInstance()->removeClickHead();
            flyOut(*picker);
        } else if (name == picker->item) {
            choose(*picker, tapped);
        } else if (name == kSure) {
            LumoEffectManager::getInstance()->playToFlatToInit(tapped, 1, 1);
            if (SaunaView* station = getStation())
                station->changeStep(picker->next);
            leave(*picker);
        }
        return;
    }
}
