#pragma once

#include <vector>

#include "engine/base/Types.h"
#include "framework/views/LumoBaseView.h"

// The station map: six stops along a path, a flag at the stop chosen last, the achievement title
// bar, and 1.5 s after opening the daily-reward and rating checks. A stop chosen walks the flag
// along the path and switches to its station behind the overlay.
class MapView : public LumoBaseView {
  public:
    // Seconds per path point of the flag's walk.
    static constexpr float kStepDuration = 0.5f;
    // Seconds after the last move, or of waiting on the flag's own stop, before the switch.
    static constexpr float kArriveDelay = 0.2f;
    static constexpr float kSameStopDelay = 0.5f;
    static constexpr float kChecksDelay = 1.5f;
    static constexpr int kTitleZ = 100;

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Puts the flag on the path point of the current map id.
    void addFlag();
    // Starts the choice of the stop `stop` ("step" or "dibiao", tagged with its number).
    void onSeleteScene(eng::Node* stop);
    // The path points from the lower to the higher of the stop's number and the current map id,
    // in the path's child order.
    std::vector<eng::Vec2> getPositionList(eng::Node* stop);
};
