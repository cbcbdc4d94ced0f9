/*
 * Keeps one screen factory per scene number: setting a scene again replaces its factory, and a
 * missing or empty factory gives null.
 */
#include "framework/managers/SceneTable.h"

#include <utility>

SceneTable* SceneTable::getInstance() {
    static SceneTable* instance = new SceneTable();
    return instance;
}

void SceneTable::setScene(CURRENTSCENE scene, LumoViewFactory factory) {
    factories_[scene] = std::move(factory);
}

LumoBaseView* SceneTable::createScreen(CURRENTSCENE scene) const {
    const auto found = factories_.find(scene);
    return found != factories_.end() && found->second ? found->second() : nullptr;
}
