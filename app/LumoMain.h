#pragma once

// Builds the root scene of the whole run: search paths, the one scene, the stored progress, the
// five root layers and the two hidden banner placeholders.
class LumoMain {
  public:
    void onRun();
};
