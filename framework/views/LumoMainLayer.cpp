/*
 * Holds the current screen as a child and remembers it weakly.
 */
#include "framework/views/LumoMainLayer.h"

#include "framework/views/LumoRootLayers.h"

LumoMainLayer* LumoMainLayer::getInstance() {
    static LumoMainLayer* instance = createRootLayer<LumoMainLayer>();
    return instance;
}

void LumoMainLayer::addUINode(eng::Node* view) {
    if (!view)
        return;
    // The child list keeps the view alive; uiNode_ does not.
    addChild(view);
    setUINode(view);
}
