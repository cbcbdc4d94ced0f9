#include "framework/loaders/LumoReaderManager.h"

#include "engine/core/Engine.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Node.h"
#include "framework/managers/LumoScreenManager.h"

void LumoReaderManager::applyScale(eng::Node* node, SCALETYPE scale, float cover, float fit,
                                   float fullX, float fullY) {
    switch (scale) {
        case SCALE_COVER:
            node->setScale(cover);
            break;
        case SCALE_FIT:
            node->setScale(fit);
            break;
        case SCALE_STRETCH:
            node->setScaleX(fullX);
            node->setScaleY(fullY);
            break;
        case SCALE_WIDTH:
            node->setScale(fullX);
            break;
        case SCALE_HEIGHT:
            node->setScale(fullY);
            break;
        default:
            break;
    }
}

void LumoReaderManager::applyAlign(eng::Node* node, ALIGNTYPE align, float designWidth,
                                   float designHeight) {
    node->setPosition(0, 0);
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    const float W = window.width;
    const float H = window.height;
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
    applyScale(node, scale, LumoScreenManager::getScreenBigScale(designWidth, designHeight),
               LumoScreenManager::getScreenSmallScale(designWidth, designHeight),
               LumoScreenManager::getScreenFullScaleX(designWidth),
               LumoScreenManager::getScreenFullScaleY(designHeight));
    applyAlign(node, align, designWidth, designHeight);
    return node;
}

eng::Node* LumoReaderManager::getNodeFromStudio680_1024(const std::string& file, ALIGNTYPE align,
                                                        SCALETYPE scale) {
    eng::Node* node = eng::LayoutLoader::load(file);
    applyScale(node, scale, LumoScreenManager::getScreenBigScale680_1024(),
               LumoScreenManager::getScreenSmallScale680_1024(),
               LumoScreenManager::getScreenFullScaleX680_1024(),
               LumoScreenManager::getScreenFullScaleY680_1024());
    applyAlign(node, align, 680, 1024);
    return node;
}

eng::Node* LumoReaderManager::getActionNodeFromStudio(const std::string& file, ALIGNTYPE align,
                                                      SCALETYPE scale, bool loop) {
    eng::Node* node = getNodeFromStudio(file, align, scale, 680, 1024);
    node->runAction(eng::LayoutLoader::timeline(file, loop));
    return node;
}
