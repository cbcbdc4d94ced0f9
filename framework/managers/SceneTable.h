#pragma once

#include <map>

#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoBaseView.h"

// Scene number to screen factory, looked up by the scene switch. The app fills it at launch,
// before the first switch, so the framework names no screen; a scene without a factory builds
// nothing, as a screen that fails to build.
class SceneTable {
  public:
    static SceneTable* getInstance();

    void setScene(CURRENTSCENE scene, LumoViewFactory factory);
    // The scene's screen, built now (its onRun runs); null without a factory.
    LumoBaseView* createScreen(CURRENTSCENE scene) const;

  private:
    SceneTable() = default;
    ~SceneTable() = default;

    std::map<CURRENTSCENE, LumoViewFactory> factories_;
};
