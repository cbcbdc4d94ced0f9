/*
 * Loads a layout and fits it to the window in a fixed order: scale first, then position. The order
 * matters because the placing multiplies the design size by the scale the node has at that moment.
 * Both 680 x 1024 loaders go through the general one, and the animated one then starts a timeline
 * on the placed node. Positions treat the node's origin as the lower left corner of its canvas,
 * with y growing upward.
 */
#include "framework/loaders/LumoReaderManager.h"

#include "engine/core/Engine.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Node.h"
#include "framework/managers/LumoScreenManager.h"

void LumoReaderManager::applyScale(eng::Node* node, SCALETYPE scale, float designWidth,
                                   float designHeight) {
    switch (scale) {
        case SCALE_COVER:
            node->setScale(LumoScreenManager::getScreenBigScale(designWidth, designHeight));
            break;
        case SCALE_FIT:
            node->setScale(LumoScreenManager::getScreenSmallScale(designWidth, designHeight));
            break;
        // The two axes take their factors separately here, so the proportions change when the
        // window's shape differs from the canvas; the other scaling cases use one factor for both.
        case SCALE_STRETCH:
            node->setScaleX(LumoScreenManager::getScreenFullScaleX(designWidth));
            node->setScaleY(LumoScreenManager::getScreenFullScaleY(designHeight));
            break;
        case SCALE_WIDTH:
            node->setScale(LumoScreenManager::getScreenFullScaleX(designWidth));
            break;
        case SCALE_HEIGHT:
            node->setScale(LumoScreenManager::getScreenFullScaleY(designHeight));
            break;
        // The node keeps the scale it was loaded with, and applyAlign still takes that scale into
        // account.
        default:
            break;
    }
}

void LumoReaderManager::applyAlign(eng::Node* node, ALIGNTYPE align, float designWidth,
                                   float designHeight) {
    // Drops any position the layout brought along, so the default case really ends at the origin.
    node->setPosition(0, 0);
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    const float W = window.width;
    const float H = window.height;
    // A 680 x 1024 canvas at scale 1.5 covers 1020 x 1536. In a 1080 x 1920 window ALIGN_CENTER
    // gives (30, 192) and ALIGN_TOP_MIDDLE (30, 384). A canvas larger than the window gives
    // negative offsets, so a centred one overhangs both sides equally.
    const float sw = node->getScaleX() * designWidth;
    const float sh = node->getScaleY() * designHeight;
    switch (align) {
        case ALIGN_CENTER:
            node->setPosition((W - sw) * 0.5f, (H - sh) * 0.5f);
            break;
        case ALIGN_LEFT_TOP:
            node->setPosition(0, H - sh);
            break;
        case ALIGN_LEFT_MIDDLE:
            node->setPosition(0, (H - sh) * 0.5f);
            break;
        case ALIGN_TOP_MIDDLE:
            node->setPosition((W - sw) * 0.5f, H - sh);
            break;
        case ALIGN_RIGHT_BOTTOM:
            node->setPosition(W - sw, 0);
            break;
        case ALIGN_RIGHT_TOP:
            node->setPosition(W - sw, H - sh);
            break;
        case ALIGN_RIGHT_MIDDLE:
            node->setPosition(W - sw, (H - sh) * 0.5f);
            break;
        case ALIGN_BOTTOM_MIDDLE:
            node->setPosition((W - sw) * 0.5f, 0);
            break;
        default:  // ALIGN_NONE, ALIGN_LEFT_BOTTOM and anything else stay at the origin
            break;
    }
}

eng::Node* LumoReaderManager::getNodeFromStudio(const std::string& file, ALIGNTYPE align,
                                                SCALETYPE scale, float designWidth,
                                                float designHeight) {
    eng::Node* node = eng::LayoutLoader::load(file);
    applyScale(node, scale, designWidth, designHeight);
    applyAlign(node, align, designWidth, designHeight);
    return node;
}

eng::Node* LumoReaderManager::getNodeFromStudio680_1024(const std::string& file, ALIGNTYPE align,
                                                        SCALETYPE scale) {
    return getNodeFromStudio(file, align, scale, 680, 1024);
}

eng::Node* LumoReaderManager::getActionNodeFromStudio(const std::string& file, ALIGNTYPE align,
                                                      SCALETYPE scale, bool loop) {
    eng::Node* node = getNodeFromStudio(file, align, scale, 680, 1024);
    node->runAction(eng::LayoutLoader::timeline(file, loop));
    return node;
}
