/*
 * Shows the hint hand on the effect layer, either tapping on a node or gliding between two places.
 * Both kinds are placed by converting a position from the target's parent space through world
 * space into the layer's space. Every add call first removes both hands by name, which keeps at
 * most one on screen without a stored pointer.
 */
#include "framework/managers/LumoHeadManager.h"

#include "engine/actions/Animate.h"
#include "engine/actions/EaseExponentialOut.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Place.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoEffectLayer.h"

namespace {
// A point of `node`'s parent space in the effect layer's space.
eng::Vec2 toEffectLayer(const eng::Node* node, const eng::Vec2& inParent) {
    // A node's position is given in its parent's space, so the parent does the conversion. Without
    // a parent the point is taken as a world point.
    const eng::Node* parent = node->getParent();
    const eng::Vec2 world = parent ? parent->convertToWorldSpace(inParent) : inParent;
    return LumoEffectLayer::getInstance()->convertToNodeSpace(world);
}

void removeHand(const char* name) {
    eng::Node* hand = LumoEffectLayer::getInstance()->getChildByName(name);
    // Finding no hand is the usual case, since the add methods remove before they know whether one
    // is there.
    if (!hand)
        return;
    hand->stopAllActions();
    hand->removeFromParent();
}
}  // namespace

LumoHeadManager* LumoHeadManager::getInstance() {
    static LumoHeadManager* instance = new LumoHeadManager();
    return instance;
}

void LumoHeadManager::addClickHead(eng::Node* node, HEADPOSITION /*position*/) {
    // Comes before the null test, so a null node clears the current hint and shows nothing new.
    removeClickHead();
    removeMoveHead(MOVEHEAD_REMOVE);
    if (!node)
        return;

    LumoEffectLayer* effects = LumoEffectLayer::getInstance();
    eng::Sprite* hand = eng::Sprite::create("head_click1.png");
    if (!hand)
        return;
    hand->setName("click_head");
    effects->addChild(hand, kHeadZOrder);
    hand->setScale(LumoScreenManager::getScreenSmallScale680_1024());
    hand->setAnchorPoint(eng::Vec2(0.25f, 0.7f));

    // HEAD_CENTER, the one place there is: the middle of the node's scaled box.
    const eng::Vec2& anchor = node->getAnchorPoint();
    const eng::Size& size = node->getContentSize();
    // The anchor says where in the box the position lies. With anchor (0, 0), size 100 x 50, scale
    // 2 and position (30, 40), the centre is 30 + 0.5 * 100 * 2 = 130 and 40 + 0.5 * 50 * 2 = 90.
    const eng::Vec2 centre(
        node->getPositionX() + (0.5f - anchor.x) * size.width * node->getScaleX(),
        node->getPositionY() + (0.5f - anchor.y) * size.height * node->getScaleY());
    hand->setPosition(toEffectLayer(node, centre));
    hand->runAction(eng::RepeatForever::create(
        eng::Animate::create({"head_click1.png", "head_click2.png"}, kTapFrame)));
}

void LumoHeadManager::removeClickHead() {
    removeHand("click_head");
}

void LumoHeadManager::addMoveHead(eng::Node* from, eng::Node* to) {
    if (!from || !to) {
        removeClickHead();
        removeMoveHead(MOVEHEAD_REMOVE);
        return;
    }
    // Each node is converted through its own parent, so the two may sit in different branches of
    // the scene.
    addMoveHead(toEffectLayer(from, from->getPosition()), toEffectLayer(to, to->getPosition()));
}

void LumoHeadManager::addMoveHead(const eng::Vec2& from, const eng::Vec2& to) {
    removeClickHead();
    removeMoveHead(MOVEHEAD_REMOVE);
    eng::Sprite* hand = eng::Sprite::create("head_move.png");
    if (!hand)
        return;
    hand->setName("move_head");
    hand->setAnchorPoint(eng::Vec2(0, 1));
    hand->setScale(LumoScreenManager::getScreenSmallScale680_1024());
    hand->setPosition(from);
    LumoEffectLayer::getInstance()->addChild(hand, kHeadZOrder);
    // Place puts the hand back at the start at once, so every round glides the same way instead of
    // returning.
    hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::EaseExponentialOut::create(eng::MoveTo::create(kGlideDuration, to)),
         eng::Place::create(from)})));
}

void LumoHeadManager::removeMoveHead(MOVEHEAD_REMOVE_STYLE style) {
    if (style == MOVEHEAD_REMOVE)
        removeHand("move_head");
}
