/*
 * Creates the pop-up layer on first use and keeps it.
 */
#include "framework/views/LumoUiLayer.h"

#include "framework/views/LumoRootLayers.h"

LumoUiLayer* LumoUiLayer::getInstance() {
    static LumoUiLayer* instance = createRootLayer<LumoUiLayer>();
    return instance;
}
