#pragma once

namespace eng {
class Node;
}

// The shared feedback of every screen: the squash and release of a touched node, and the
// sparkles with their chime when an item is put on. Keeps nothing: the actions run on the nodes.
class LumoEffectManager {
  public:
    static constexpr float kSquashStep = 0.1f;

    static LumoEffectManager* getInstance();

    // Stops every action of the node, then squashes it from and back to (scaleX, scaleY) in
    // three 0.1 s steps.
    void playToFlatToInit(eng::Node* node, float scaleX, float scaleY);
    // One of the three sparkle systems at the node's on-screen place, and "dress.mp3".
    void addDressUpPar(eng::Node* node);

  private:
    LumoEffectManager() = default;
    ~LumoEffectManager() = default;
};
