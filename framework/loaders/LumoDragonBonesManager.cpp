/*
 * Makes a view, has it load and start its animation, then scales it and places it in the window by
 * the chosen alignment.
 */
#include "framework/loaders/LumoDragonBonesManager.h"

#include "engine/core/Engine.h"
#include "framework/loaders/DragonBonesView.h"

namespace {
// Half the design height: the armature's origin sits this far from the canvas's top and bottom.
constexpr float kHalfDesignHeight = 512;
}  // namespace

DragonBonesView* LumoDragonBonesManager::getActionNodeFromDragonBones(
    const std::string& skeletonFile, const std::string& atlasFile, ALIGNTYPE align, SCALETYPE scale,
    int playTimes) {
    DragonBonesView* view = DragonBonesView::create();
    if (!view)
        return nullptr;
    // If the skeleton does not load, the caller still gets a view, just without an armature.
    view->addDragonBonesAnimate(skeletonFile, atlasFile, playTimes);
    // Has to come before the switch, which reads the view's y scale.
    LumoReaderManager::applyScale(view, scale, 680, 1024);
    view->setPosition(0, 0);
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    switch (align) {
        case ALIGN_CENTER:
            view->setPosition(window.width / 2, window.height / 2);
            break;
        // In a window 1600 high with a y scale of 1.5, y is 1600 - 768 = 832; the bottom case
        // gives 768.
        case ALIGN_TOP_MIDDLE:
            view->setPosition(window.width / 2,
                              window.height - kHalfDesignHeight * view->getScaleY());
            break;
        case ALIGN_BOTTOM_MIDDLE:
            view->setPosition(window.width / 2, kHalfDesignHeight * view->getScaleY());
            break;
        // Other alignments keep the (0, 0) set above.
        default:
            break;
    }
    return view;
}
