/*
 * Drives a picker from the arrival of its button to the exit of its group, without progress fields
 * of its own. Visibility tells whether the items and the confirm button are out, and the exit
 * action or the group's position tells whether it has left. Nodes are looked up by path on each
 * call, and a missing one ends the step early. The items and the confirm button must be hidden
 * beforehand, since openItems and confirm act only on hidden nodes.
 */
#include "framework/toolkit/Picker.h"

#include <cmath>
#include <utility>

#include "engine/actions/CallFunc.h"
#include "engine/actions/EaseBackIn.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/WeakPtr.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoHeadManager.h"
#include "framework/toolkit/Marker.h"
#include "framework/views/LumoBaseView.h"

Picker::Picker(LumoBaseView& owner, PickerSetup setup) : owner_(owner), setup_(std::move(setup)) {}

eng::Node* Picker::group() const {
    return owner_.findUINode(setup_.group);
}

eng::Node* Picker::button() const {
    return owner_.findUINode(setup_.group + "/" + setup_.button);
}

eng::Node* Picker::sure() const {
    return owner_.findUINode(setup_.group + "/" + setup_.sure);
}

bool Picker::isButton(const eng::Node* node) const {
    return node && node == button();
}

// The parent check rejects an item of the same name that belongs to another group.
bool Picker::isItem(const eng::Node* node) const {
    return node && node->getName() == setup_.item && node->getParent() == group();
}

bool Picker::isSure(const eng::Node* node) const {
    return node && node == sure();
}

void Picker::enter() {
    eng::Node* btn = button();
    if (!btn)
        return;
    btn->setVisible(true);
    // The layout position is read before the shift because it is the slide's target: from place
    // 100 with slideFrom 680 the button starts at 780.
    const eng::Vec2 place = btn->getPosition();
    btn->setPosition(place.x + setup_.slideFrom, place.y);
    if (setup_.pulse) {
        btn->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::ScaleTo::create(kMove, kPulseUp), eng::ScaleTo::create(kMove, kPulseDown)})));
    }
    // The callback runs half a second later and holds the button weakly, so it neither keeps the
    // node alive nor uses one that is gone.
    eng::WeakPtr<eng::Node> weak(btn);
    btn->runAction(eng::Sequence::create(
        {eng::EaseBackOut::create(eng::MoveTo::create(kMove, place)), eng::CallFunc::create([weak] {
             if (eng::Node* arrived = weak.get())
                 LumoHeadManager::getInstance()->addClickHead(arrived, HEAD_CENTER);
         })}));
}

void Picker::openItems() {
    eng::Node* btn = button();
    eng::Node* items = group();
    if (!btn || !items)
        return;
    // Besides the pulse this stops a slide-in still under way, whose callback would bring the hand
    // back after its removal below. The pulse can stop at any size between its limits, so the
    // scale is set to 1.
    if (setup_.settleOnTap) {
        btn->stopAllActions();
        btn->setScale(1);
    }
    LumoHeadManager::getInstance()->removeClickHead();
    for (eng::Node* item : items->getChildren()) {
        // An item already out may still be flying, and its position would then be mistaken for its
        // final place.
        if (item->getName() != setup_.item || item->isVisible())
            continue;
        item->setVisible(true);
        const eng::Vec2 place = item->getPosition();
        item->setPosition(btn->getPosition());
        item->runAction(eng::EaseBackOut::create(eng::MoveTo::create(kMove, place)));
    }
}

int Picker::choose(eng::Node* item) {
    if (!item)
        return 0;
    if (eng::Node* parent = item->getParent()) {
        for (eng::Node* sibling : parent->getChildren()) {
            if (sibling->getName() == item->getName())
                sibling->setColor(Marker::kWhite);
        }
    }
    LumoEffectManager::getInstance()->playToFlatToInit(item, 1, 1);
    // Grey has to come after the loop, which turns the tapped item white as well.
    item->setColor(Marker::kGrey);
    return item->getTag();
}

void Picker::confirm() {
    eng::Node* ok = sure();
    // A visible confirm button marks that a choice was made before, so later choices do not replay
    // the effects.
    if (!ok || ok->isVisible())
        return;
    ok->setVisible(true);
    LumoEffectManager::getInstance()->addDressUpPar(ok);
    LumoEffectManager::getInstance()->playToFlatToInit(ok, 1, 1);
}

void Picker::leave() {
    eng::Node* items = group();
    if (!items || items->getActionByTag(kExitTag))
        return;
    eng::FiniteTimeAction* move =
        eng::EaseBackIn::create(eng::MoveTo::create(kMove, setup_.exitTo));
    eng::Action* exit = setup_.hideOnExit ? eng::Sequence::create({move, eng::Hide::create()})
                                          : static_cast<eng::Action*>(move);
    // The tag goes on the outermost action, the one the group runs, so that leave and hasLeft can
    // find it until the hide is done too.
    exit->setTag(kExitTag);
    items->runAction(exit);
}

// True from the moment the exit starts, not only on arrival. With exitTo (0, -300), a group
// resting at (0, -299.8) counts as gone, while one at (0, -299) does not.
bool Picker::hasLeft() const {
    eng::Node* items = group();
    if (!items)
        return false;
    // A move's last step may round off its end point by a hair.
    const eng::Vec2 off = items->getPosition() - setup_.exitTo;
    return items->getActionByTag(kExitTag) || (std::fabs(off.x) < 0.5f && std::fabs(off.y) < 0.5f);
}

void Picker::hideItems(eng::Node* group) {
    if (!group)
        return;
    for (eng::Node* item : group->getChildren())
        item->setVisible(false);
}
