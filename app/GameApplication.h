#pragma once

#include "engine/app/Application.h"

// The application object the engine drives through its four hooks.
class GameApplication : public eng::Application {
  public:
    void initContextAttributes() override;
    bool onLaunch() override;
    void onBackground() override;
    void onForeground() override;

  private:
    // Shows a fresh consent dialog as the current screen while consent is missing.
    static void applyConsentGate(bool replaceShowing);
};
