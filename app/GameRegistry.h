#pragma once

// Fills what the framework and the Java bridge reach on the floors above them, beside the
// promotion's hooks (LumoPromoHooks): the scene table, the HUD's achievement pop-up, the owners
// of the stored progress and the bridge's policy viewer. Called once at launch, before the root
// layers and the launch read; registered explicitly rather than by static initialisers, which a
// static archive may drop.
class GameRegistry {
  public:
    static void registerAll();

    GameRegistry() = delete;
};
