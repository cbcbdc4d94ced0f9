#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Types.h"

namespace eng {
class Node;
}
class GameHarness;

// What a player sees and reaches of the window: all of it but the banner's strip along its
// bottom while the banner shows (the banner takes the touches there and covers what lies under
// it).
class VisibleArea {
  public:
    // In world coordinates, as the running scene stands now.
    static eng::Rect current();
    // Why a finger at `point` cannot be there; empty when it can.
    static std::string faultAt(const eng::Vec2& point);
    // The world box of `node` (its content size through every ancestor's transform).
    static eng::Rect worldBox(const eng::Node* node);
    // The node's world box lies inside the area, `slack` units of overhang forgiven on each side
    // (whether it is drawn or not: a drop target may be invisible).
    static ::testing::AssertionResult holds(const eng::Node* node, float slack = 1);
    // The node is drawn (it and every ancestor visible, none fully transparent) and the area
    // holds it.
    static ::testing::AssertionResult shows(const eng::Node* node, float slack = 1);
    // From now on every touch `game` injects outside the area fails the test.
    static void guardTouches(GameHarness& game);
};
