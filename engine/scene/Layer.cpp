/*
 * Sizes a node to the window once, in init(); later window changes are not followed here.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Engine.h"

namespace eng {

Layer* Layer::create() {
    return createView<Layer>();
}

bool Layer::init() {
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Engine::getInstance().getWindow().getSize());
    return true;
}

}  // namespace eng
