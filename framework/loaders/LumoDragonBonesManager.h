#pragma once

#include <string>

#include "framework/loaders/LumoReaderManager.h"

class DragonBonesView;

// Builds skeletal animations fitted to the 680 x 1024 design canvas.
class LumoDragonBonesManager {
  public:
    // A view playing the first animation of the first armature, scaled and placed; not added
    // anywhere. Only ALIGN_CENTER, ALIGN_TOP_MIDDLE and ALIGN_BOTTOM_MIDDLE move it: the
    // armature's origin stands for the canvas centre. Null only when the view cannot be made.
    static DragonBonesView* getActionNodeFromDragonBones(const std::string& skeletonFile,
                                                         const std::string& atlasFile,
                                                         ALIGNTYPE align, SCALETYPE scale,
                                                         int playTimes);

    LumoDragonBonesManager() = delete;
};
