/*
 * Sizes a new scene from the engine's window once, when init runs, anchored at (0, 0).
 */
#include "engine/scene/Scene.h"

#include "engine/core/Engine.h"

namespace eng {

Scene* Scene::create() {
    return createView<Scene>();
}

bool Scene::init() {
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Engine::getInstance().getWindow().getSize());
    return true;
}

}  // namespace eng
