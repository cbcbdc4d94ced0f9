/*
 * Lets the player pick a hairstyle and then keep it or choose again. A press is followed by its
 * touch id from onTouchBegan, which decides what was hit, to onTouchEnded, which acts on it.
 * Tapping a picture stores its tag as the style in LumoData, and onSelect brings a copy forward;
 * onAgain sends that copy back. isSelect and the presence of the copy node together lock the
 * pictures, so the copy has to be gone before another pick can start.
 */
#include "stations/hair/MakeHairSelectView.h"

#include <cstdlib>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseBackIn.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/WeakPtr.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "stations/hair/MakeHairView.h"

namespace {
constexpr const char* kPictures = "toufa";
constexpr const char* kAgain = "again";
constexpr const char* kSure = "sure";
const eng::Vec2 kMiddle(340, 512);

// The tag of a picture is its style number. The name is compared too, so the enlarged copy, which
// sits among the same children under kCopyName, is not taken for the original. Null when no
// picture has that style.
eng::Node* findStyle(eng::Node* pictures, int style) {
    for (eng::Node* picture : pictures->getChildren()) {
        if (picture->getName() == kPictures && picture->getTag() == style)
            return picture;
    }
    return nullptr;
}

void popButton(eng::Node* button) {
    if (!button)
        return;
    button->setVisible(true);
    LumoEffectManager::getInstance()->playToFlatToInit(button, 1, 1);
    LumoSoundManager::getInstance()->onPlayEffect("doudou.mp3");
}
}  // namespace

void MakeHairSelectView::onRun() {
    addGrayLayer();
    addLayout("3_select.csb", ALIGN_CENTER, SCALE_FIT);
    for (const char* name : {kSure, kAgain}) {
        if (eng::Node* button = getButton(name))
            button->setVisible(false);
    }
    if (eng::Node* pictures = getPictures()) {
        // No drift has started yet, so the current position is the true home. Both directions
        // start at centre, which makes the first move a diagonal one.
        for (eng::Node* picture : pictures->getChildren())
            addAction({picture, picture->getPosition(), 1, 1});
    }
}

eng::Node* MakeHairSelectView::getPictures() const {
    eng::Node* ui = getUINode();
    return ui ? ui->getChildByName(kPictures) : nullptr;
}

eng::Node* MakeHairSelectView::getButton(const char* name) const {
    eng::Node* ui = getUINode();
    return ui ? ui->getChildByName(name) : nullptr;
}

// Adds 1 or 2 to the last direction modulo 3, so the result cannot equal it: from 2, an even draw
// gives 3 % 3 = 0 and an odd one 4 % 3 = 1. The draw must not be negative: -1 % 2 is -1, which
// would repeat the last direction.
int MakeHairSelectView::getNextDirection(int last, int draw) {
    return (last + 1 + draw % 2) % 3;
}

// A draw of 47 leaves 7 after the modulo, which makes 0.7 + 3 = 3.7 seconds.
float MakeHairSelectView::getDriftDuration(int draw) {
    return static_cast<float>(draw % 20) / 10 + 3;
}

// The record comes by value; the callback captures the updated copy and passes it back in here,
// which is how each move knows the directions of the last one.
void MakeHairSelectView::addAction(NODE_MOVETO record) {
    record.directionX = getNextDirection(record.directionX, rand());
    record.directionY = getNextDirection(record.directionY, rand());
    // Measured from home, not from where the picture is now, so the moves never add up: direction
    // 0 is 20 below home on that axis, 2 is 20 above it.
    const eng::Vec2 target =
        record.position + eng::Vec2(static_cast<float>(record.directionX - 1) * kDriftStep,
                                    static_cast<float>(record.directionY - 1) * kDriftStep);
    const float duration = getDriftDuration(rand());
    record.node->runAction(eng::Sequence::create(
        {eng::MoveTo::create(duration, target), eng::DelayTime::create(kDriftPause),
         eng::CallFunc::create([this, record]() { addAction(record); })}));
}

bool MakeHairSelectView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // Claimed in every case: nothing below the picker takes a touch while it is open.
    if (pressId_ >= 0)
        return true;
    setClickNode(nullptr);
    // A closing picker claims the touch but leaves pressId_ unset, so the end of that touch finds
    // no press to act on.
    if (getIsClose())
        return true;
    pressId_ = touch->getId();
    const eng::Vec2 at = touch->getLocation();
    eng::Node* pictures = getPictures();
    // After "again" isSelect is already false while the copy is still flying home. Looking for the
    // copy by name keeps the pictures locked until it has removed itself.
    if (pictures && !isSelect && !pictures->getChildByName(kCopyName)) {
        for (eng::Node* picture : pictures->getChildren()) {
            if (getIsClickNode(picture, at)) {
                setClickNode(picture);
                return true;
            }
        }
    }
    for (const char* name : {kSure, kAgain}) {
        eng::Node* button = getButton(name);
        if (getIsClickNode(button, at)) {
            setClickNode(button);
            return true;
        }
    }
    return true;
}

void MakeHairSelectView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    if (touch->getId() != pressId_)
        return;
    pressId_ = -1;
    eng::Node* node = getClickNode();
    setClickNode(nullptr);
    if (!node || getIsClose())
        return;
    const std::string& name = node->getName();
    if (name == kPictures) {
        isSelect = true;
        // Stored before onSelect, which reads the style back from LumoData to find the picture.
        LumoData::getInstance()->setDressTouFa(node->getTag());
        onSelect();
    } else if (name == kSure) {
        LumoEffectManager::getInstance()->playToFlatToInit(node, 1, 1);
        isSelect = false;
        auto* parent = dynamic_cast<LumoBaseView*>(getParent());
        if (!parent)
            return;
        // Held weakly because the callback may outlive the station. A parent of another type gives
        // a null pointer, and the callback then does nothing.
        eng::WeakPtr<MakeHairView> station(dynamic_cast<MakeHairView*>(parent));
        parent->removeSUINode(this, ADD_UI_POP, [station]() {
            if (MakeHairView* salon = station.get())
                salon->addSelectHairAction();
        });
    } else if (name == kAgain) {
        isSelect = false;
        onAgain();
    }
}

void MakeHairSelectView::onSelect() {
    LumoSoundManager::getInstance()->onPlayEffect("click_btn.mp3");
    eng::Node* pictures = getPictures();
    if (!pictures)
        return;
    // Runs before the copy is added, so the copy is not shrunk with the others.
    for (eng::Node* picture : pictures->getChildren())
        picture->runAction(eng::ScaleTo::create(kShrink, 0));
    auto* chosen =
        dynamic_cast<eng::Sprite*>(findStyle(pictures, LumoData::getInstance()->getDressTouFa()));
    if (!chosen)
        return;
    chosen->setVisible(false);

    eng::Sprite* copy = eng::Sprite::createWithTexture(chosen->getTexture());
    if (!chosen->getChildren().empty()) {
        if (auto* inner = dynamic_cast<eng::Sprite*>(chosen->getChildren().front())) {
            eng::Sprite* innerCopy = eng::Sprite::createWithTexture(inner->getTexture());
            innerCopy->setPosition(inner->getPosition());
            copy->addChild(innerCopy);
        }
    }
    copy->setName(kCopyName);
    copy->setPosition(chosen->getPosition());
    pictures->addChild(copy);
    copy->runAction(
        eng::Spawn::create({eng::EaseBackIn::create(eng::ScaleTo::create(kCopyMove, kCopyScale)),
                            eng::MoveTo::create(kCopyMove, kMiddle)}));
    // Timed beside the flight: "again" pops up at 1.0 s, when the copy arrives, and "sure" 0.2 s
    // later. Both steps belong to the copy, so stopping its actions cancels them.
    copy->runAction(
        eng::Sequence::create({eng::DelayTime::create(kCopyMove),
                               eng::CallFunc::create([this]() { popButton(getButton(kAgain)); }),
                               eng::DelayTime::create(kSureDelay),
                               eng::CallFunc::create([this]() { popButton(getButton(kSure)); })}));
}

void MakeHairSelectView::onAgain() {
    eng::Node* pictures = getPictures();
    if (!pictures)
        return;
    if (eng::Node* copy = pictures->getChildByName(kCopyName)) {
        // If "again" is pressed before "sure" has popped up, this drops the pending step, which
        // would otherwise show the button after it is hidden below.
        copy->stopAllActions();
        eng::Node* chosen = findStyle(pictures, LumoData::getInstance()->getDressTouFa());
        const eng::Vec2 home = chosen ? chosen->getPosition() : copy->getPosition();
        eng::WeakPtr<eng::Node> weakChosen(chosen);
        copy->runAction(eng::Sequence::create({eng::MoveTo::create(kCopyReturn, home),
                                               eng::CallFunc::create([weakChosen]() {
                                                   if (eng::Node* picture = weakChosen.get())
                                                       picture->setVisible(true);
                                               }),
                                               eng::RemoveSelf::create()}));
    }
    // The copy is still a child here, so it also scales from 1.2 back to 1 during its 0.5 s
    // return.
    for (eng::Node* picture : pictures->getChildren())
        picture->runAction(eng::ScaleTo::create(kShrink, 1));
    for (const char* name : {kAgain, kSure}) {
        if (eng::Node* button = getButton(name))
            button->setVisible(false);
    }
}
