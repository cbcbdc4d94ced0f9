#pragma once

// Connects the cross-promotion to the lower floors that must reach it: the installed-apps
// callback requests the app lists, the Java bridge reads the game's own recommendation flag and
// holds the banner back while a promotion view is open, the back key opens the exit dialog and
// the HUD builds its more-games button.
class LumoPromoHooks {
  public:
    LumoPromoHooks() = delete;
    // Before the root layers are built.
    static void install();
};
