/*
 * Builds an armature from skeleton and atlas files and can step it through frames with a timed
 * action. The armature lives as a child of the view and is held here only by a weak pointer, so
 * the stepping methods check it for null. onPlayToStopIndex() sets the counter, and onStopIndex()
 * advances it once per delay.
 */
#include "framework/loaders/DragonBonesView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Ref.h"
#include "engine/skeleton/Armature.h"

namespace {
// Lets a new stepping find and stop the one before it.
constexpr int kStepActionTag = 0x44420001;
}  // namespace

DragonBonesView* DragonBonesView::create() {
    return eng::createView<DragonBonesView>();
}

void DragonBonesView::addDragonBonesAnimate(const std::string& skeletonFile,
                                            const std::string& atlasFile, int playTimes) {
    if (!factory_.loadSkeletonData(skeletonFile))
        return;
    factory_.loadAtlasData(atlasFile, "", 0);
    eng::Armature* armature = factory_.buildArmature();
    if (!armature)
        return;
    armatureDisplay_ = armature;
    armature->setPosition(0, 0);
    armature->play("", playTimes);
    addChild(armature);
}

void DragonBonesView::onPlayToStopIndex(int stopFrame, int startFrame) {
    frameIndex_ = startFrame;
    eng::Armature* armature = armatureDisplay_.get();
    if (!armature)
        return;
    // A stepping still under way would advance the same counter twice per step.
    armature->stopActionByTag(kStepActionTag);
    // Also keeps the repeat count positive for the unsigned cast. From 5 to 8 it is 3, showing
    // frames 6, 7 and 8 after about 0.04, 0.08 and 0.12 s.
    if (stopFrame <= startFrame)
        return;
    // On the display, so the stepping ends when the display goes with the view.
    eng::Action* stepping = armature->runAction(eng::Repeat::create(
        eng::Sequence::create({eng::DelayTime::create(kFrameStep),
                               eng::CallFunc::create([this]() { onStopIndex(); })}),
        static_cast<unsigned>(stopFrame - startFrame)));
    stepping->setTag(kStepActionTag);
}

void DragonBonesView::onStopIndex() {
    // Advanced before the jump, so startFrame itself is not shown by a step.
    ++frameIndex_;
    if (eng::Armature* armature = armatureDisplay_.get())
        armature->gotoAndStopByFrame("", frameIndex_);
}
