/*
 * Runs a drag as a small state machine around a copy on the effect layer. onDropBegin makes the
 * copy, onDropMove keeps it at the touch, and onDropEnd leads through onDropEndCallBack and
 * onRemoveDropView to the flight back. landCopy is the common end for a finished flight, a new
 * drag, a lost copy and leaving the scene. The drop node and the copy are held weakly, so each
 * step has to ask for them again and cope with null.
 */
#include "framework/toolkit/LumoDropView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Texture.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoEffectLayer.h"

namespace {
constexpr const char* kLogTag = "drop";

eng::Vec2 toSpaceOf(const eng::Node* space, const eng::Vec2& world) {
    return space ? space->convertToNodeSpace(world) : world;
}

// Positions are local to the parent. The copy goes under a copy of the same parent, so the child's
// own position can be taken over as it is. The anchor is not copied here; the callers set it.
void copyLook(const eng::Node* from, eng::Node* to) {
    to->setVisible(from->isVisible());
    to->setOpacity(from->getOpacity());
    to->setScaleX(from->getScaleX());
    to->setScaleY(from->getScaleY());
    to->setPosition(from->getPosition());
}
}  // namespace

// The default end sends the copy back and shows the node again. An override decides the outcome
// itself, but the copy stays on screen until onRemoveDropView is called or landCopy runs.
void LumoDropView::onDropEndCallBack(eng::Touch* /*touch*/) {
    onRemoveDropView(DROP_NODE_SHOW);
}

void LumoDropView::onDropBegin(eng::Touch* touch, const std::string& file, bool keepVisible,
                               bool /*withStreak*/) {
    LumoSoundManager::getInstance()->onPlayEffect("anniuA.mp3");
    // The caller sets the drop node before this call. The early landing below passes false so that
    // this new node is kept; true would clear it, and the copy would have no place to fly back to.
    eng::Node* dropNode = getDropNode();

    // One copy at a time: one still on screen from an earlier drag lands at once, so the node
    // it was dragged from is shown again and no node stays hidden for good.
    if (copyState_ != CopyState::None)
        landCopy(false);

    eng::Sprite* copy = nullptr;
    if (file.empty()) {
        auto* picture = dynamic_cast<eng::Sprite*>(dropNode);
        // A null drop node ends here too, since the cast of null gives null. Returning now leaves
        // the drop node as visible as it was and copyState_ at None.
        if (!picture) {
            ENG_LOGW(kLogTag, "drag copy: the drop node is not a picture, no drag");
            return;
        }
        copy = eng::Sprite::createWithTexture(picture->getTexture());
        if (!copy)
            return;
        // One level only: children of these children are not copied. A child whose copy fails is
        // left out and the drag still starts.
        for (eng::Node* child : picture->getChildren()) {
            if (eng::Node* childCopy = addReaderDropView(child))
                copy->addChild(childCopy);
        }
    } else {
        copy = eng::Sprite::create(file);
        if (!copy)
            return;
    }

    LumoEffectLayer* effects = LumoEffectLayer::getInstance();
    setDropingView(copy);
    // Landing works on this node and not on dropNode_, which may name another item by then.
    copyNode_ = dropNode;
    copyState_ = CopyState::Dragging;
    effects->addChild(copy, kDropZOrder);
    // The touch point sits at 80% of the picture's width: at full scale a picture 100 wide has 80
    // to the left of the finger and 20 to the right.
    copy->setAnchorPoint(eng::Vec2(0.8f, 0.2f));
    copy->setName("drop_view");
    copy->setPosition(toSpaceOf(effects, touch->getLocation()));

    // The copy lives on the effect layer, outside the view's own layout, so it is given the screen
    // scale directly. With a fit of 1.5 it appears at 1.2 and springs up to 1.5.
    const float fit = LumoScreenManager::getScreenSmallScale680_1024();
    copy->setScale(0.8f * fit);
    copy->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kPopDuration, fit)));

    // With a picture file the drag also works without a drop node. A node that stays visible keeps
    // its shadows as they are.
    if (dropNode) {
        dropNode->setVisible(keepVisible);
        if (!keepVisible)
            setShadowsVisible(dropNode, false);
    }
}

eng::Node* LumoDropView::addReaderDropView(eng::Node* node) {
    if (!node)
        return nullptr;
    if (auto* picture = dynamic_cast<eng::Sprite*>(node)) {
        eng::Sprite* copy = eng::Sprite::createWithTexture(picture->getTexture());
        if (!copy)
            return nullptr;
        copy->setAnchorPoint(picture->getAnchorPoint());
        copyLook(picture, copy);
        return copy;
    }
    if (auto* target = dynamic_cast<eng::RenderTarget*>(node)) {
        // The current pixels, read back upright, become a picture of their own.
        eng::Texture* texture = eng::Texture::createWithImage(target->readPixels());
        eng::Sprite* copy = texture ? eng::Sprite::createWithTexture(texture) : nullptr;
        if (!copy)
            return nullptr;
        if (eng::Sprite* shown = target->getSprite())
            copy->setAnchorPoint(shown->getAnchorPoint());
        copyLook(target, copy);
        return copy;
    }
    eng::Node* empty = eng::Node::create();
    empty->setAnchorPoint(node->getAnchorPoint());
    empty->setContentSize(node->getContentSize());
    return empty;
}

void LumoDropView::onDropMove(eng::Touch* touch) {
    eng::Sprite* copy = getDropingView();
    if (!copy || !touch)
        return;
    copy->setPosition(toSpaceOf(copy->getParent(), touch->getLocation()));
}

void LumoDropView::onDropEnd(eng::Touch* touch) {
    if (!getDropingView()) {
        // The copy was taken away mid-drag: nothing to fly back, the node shows again.
        if (copyState_ != CopyState::None)
            landCopy(true);
        return;
    }
    onDropEndCallBack(touch);
}

void LumoDropView::onRemoveDropView(DROP_NODE_VISIBLE visible) {
    eng::Sprite* copy = getDropingView();
    if (!copy)
        return;
    // Back to the drop node; with the node gone the copy just ends where it is.
    eng::Vec2 target = copy->getPosition();
    // The node and the copy have different parents, so the goal goes through world coordinates
    // into the space of the copy's parent.
    if (eng::Node* dropNode = getDropNode())
        target = toSpaceOf(copy->getParent(), dropNode->getWorldPosition());
    // Set before the flight starts: if a new drag or a scene exit cuts it short, landCopy still
    // applies the visibility asked for here.
    copyState_ = CopyState::FlyingBack;
    landingVisible_ = visible;

    // The view may be gone before the 0.3 s are over, so the callback must not hold a plain
    // pointer to it.
    eng::WeakPtr<LumoDropView> self(this);
    eng::WeakPtr<eng::Sprite> weakCopy(copy);
    auto landed = [self, weakCopy]() {
        // The copy is running this step: keep it until the step is over.
        eng::RefPtr<eng::Sprite> keep(weakCopy.get());
        LumoDropView* view = self.get();
        // Only the view's current copy may finish its drag. A copy that is no longer the current
        // one just removes itself and leaves the state of a newer drag alone.
        if (view && keep && view->getDropingView() == keep.get()) {
            view->landCopy(true);
        } else if (keep) {
            keep->removeFromParent();
        }
    };
    copy->runAction(eng::Sequence::create(
        {eng::MoveTo::create(kFlyBackDuration, target), eng::CallFunc::create(landed)}));
}

void LumoDropView::landCopy(bool clearDropNode) {
    if (eng::Sprite* copy = getDropingView())
        copy->removeFromParent();
    setDropingView(nullptr);
    // landingVisible_ may still hold the choice of an earlier drag, so it counts only while flying
    // back; a copy still being dragged shows its node. This must be read before copyState_ is
    // reset.
    const DROP_NODE_VISIBLE visible =
        copyState_ == CopyState::FlyingBack ? landingVisible_ : DROP_NODE_SHOW;
    copyState_ = CopyState::None;
    applyVisible(copyNode_.get(), visible);
    copyNode_.reset();
    // Only onDropBegin passes false, because the drop node then already belongs to the drag that
    // is starting.
    if (clearDropNode)
        setDropNode(nullptr);
}

void LumoDropView::onExit() {
    // Noted first because landCopy resets copyState_. onDropCancelled comes after the landing, so
    // an override finds the copy gone and the node shown.
    const bool cutOff = copyState_ == CopyState::Dragging;
    if (copyState_ != CopyState::None)
        landCopy(true);
    if (cutOff)
        onDropCancelled();
    LumoBaseView::onExit();
}

void LumoDropView::applyVisible(eng::Node* node, DROP_NODE_VISIBLE visible) {
    if (!node)
        return;
    if (visible == DROP_NODE_SHOW) {
        node->setVisible(true);
        setShadowsVisible(node, true);
    } else if (visible == DROP_NODE_HIDE) {
        node->setVisible(false);
    }
}

void LumoDropView::setShadowsVisible(eng::Node* node, bool visible) {
    for (eng::Node* shadow : getShadows(node))
        shadow->setVisible(visible);
}

// The tag tells the shadows of several items under one parent apart: an item with tag 3 gets only
// the "yingzi" siblings with tag 3. An item without a parent has none.
std::vector<eng::Node*> LumoDropView::getShadows(eng::Node* item) {
    std::vector<eng::Node*> shadows;
    eng::Node* parent = item ? item->getParent() : nullptr;
    if (!parent)
        return shadows;
    for (eng::Node* sibling : parent->getChildren()) {
        if (sibling != item && sibling->getName() == "yingzi" &&
            sibling->getTag() == item->getTag())
            shadows.push_back(sibling);
    }
    return shadows;
}
