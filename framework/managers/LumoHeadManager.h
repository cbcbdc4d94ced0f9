#pragma once

namespace eng {
class Node;
struct Vec2;
}  // namespace eng

// Where the tap hand points on its target.
enum HEADPOSITION : int {
    HEAD_CENTER = 7,
};

// How the moving hand is taken away.
enum MOVEHEAD_REMOVE_STYLE : int {
    MOVEHEAD_REMOVE = 1,
};

// The hint hand on the effect layer: a tapping hand "click_head" on a node, or a hand "move_head"
// gliding from one place to another. At most one exists; the hands are found again by name.
class LumoHeadManager {
  public:
    static constexpr int kHeadZOrder = 101;
    static constexpr float kTapFrame = 0.3f;
    static constexpr float kGlideDuration = 3;

    static LumoHeadManager* getInstance();

    void addClickHead(eng::Node* node, HEADPOSITION position);
    void removeClickHead();
    // Both places are taken now; the hand does not follow the nodes afterwards.
    void addMoveHead(eng::Node* from, eng::Node* to);
    // Points in the effect layer's space.
    void addMoveHead(const eng::Vec2& from, const eng::Vec2& to);
    void removeMoveHead(MOVEHEAD_REMOVE_STYLE style);

  private:
    LumoHeadManager() = default;
    ~LumoHeadManager() = default;
};
