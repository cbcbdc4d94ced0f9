#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Types.h"

namespace eng {
class Node;
}

// Progress inside a station lives in its nodes' opacities. The states, named once:
//   kAbsent (1)       not done yet: invisible, yet accepted by the hit test (a drop target);
//   kPlaceholder (2)  a placeholder, or a step just begun on the node;
//   kTouched (254)    in transition, touched once, marked;
//   kDone (255)       ready or done.
// An opacity of 0 takes a node away: the hit test refuses it. Tints mark too: grey for a tool
// that cannot be used now and for the chosen item of a picker, white for the untinted state.
//
// For station authors, a step is complete when every child of its group passes a test:
//   if (Marker::everyChild(findUINode("chuang/shui"), Marker::opacityAbove(Marker::kAbsent)))
//       enterStep(SPA_STEP_TOWEL_DRY);
// A group without children passes at once; a missing group (null) passes no test.
class Marker {
  public:
    static constexpr uint8_t kAbsent = 1;
    static constexpr uint8_t kPlaceholder = 2;
    static constexpr uint8_t kTouched = 254;
    static constexpr uint8_t kDone = 255;
    static constexpr eng::Color3B kGrey{166, 166, 166};
    static constexpr eng::Color3B kWhite{255, 255, 255};

    using Test = std::function<bool(const eng::Node*)>;

    static Test opacityIs(uint8_t opacity);
    static Test opacityAbove(uint8_t opacity);
    static Test opacityBelow(uint8_t opacity);

    static bool everyChild(const eng::Node* group, const Test& test);
    static bool anyChild(const eng::Node* group, const Test& test);
    // The first child, in child order, that passes; null when none does.
    static eng::Node* firstChild(const eng::Node* group, const Test& test);
    static eng::Node* firstChild(const eng::Node* group, const std::string& name, int tag);

    Marker() = delete;
};
