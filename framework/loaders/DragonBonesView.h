#pragma once

#include <string>

#include "engine/base/WeakPtr.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "framework/views/LumoBaseView.h"

namespace eng {
class Armature;
}

// A view holding one skeletal armature, played by itself or stepped frame by frame. It takes no
// touches (the base's began hook answers no).
class DragonBonesView : public LumoBaseView {
  public:
    static constexpr float kFrameStep = 0.04f;

    static DragonBonesView* create();

    // Loads both files into this view's own factory, builds the first armature and plays its
    // first animation `playTimes` times (0 for ever, -1 the file's own count). A skeleton that
    // does not load leaves the view without an armature.
    void addDragonBonesAnimate(const std::string& skeletonFile, const std::string& atlasFile,
                               int playTimes);
    // Shows frames startFrame + 1 to stopFrame of the first animation, one every 0.04 s, and
    // stops on stopFrame.
    void onPlayToStopIndex(int stopFrame, int startFrame);
    // One step of onPlayToStopIndex.
    void onStopIndex();

    eng::Armature* getArmatureDisplay() const { return armatureDisplay_.get(); }
    int getFrameIndex() const { return frameIndex_; }

  private:
    eng::SkeletonFactory factory_;
    eng::WeakPtr<eng::Armature> armatureDisplay_;
    int frameIndex_ = 0;
};
