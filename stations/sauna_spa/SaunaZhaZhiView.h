#pragma once

#include "engine/base/Types.h"
#include "framework/toolkit/LumoDropView.h"
#include "stations/sauna_spa/SaunaView.h"

// The juicer, on the station from the cup's choice until the juice is poured: its jug hops aside,
// the chosen fruit drops into it, the jug goes back, the switch runs the juicer for 4 s while the
// juice rises, and the jug is dragged onto the station's cup. It follows the station's steps 8 to
// 10; before them every touch on it is swallowed and does nothing.
class SaunaZhaZhiView : public LumoDropView {
  public:
    static constexpr const char* kName = "zhazhi";
    static constexpr float kHopDelay = 0.5f;
    static constexpr float kHopDuration = 0.5f;
    static constexpr float kHopHeight = 50;
    static constexpr float kFruitDrop = 300;
    static constexpr float kFruitFall = 0.3f;
    static constexpr float kRockDuration = 0.2f;
    static constexpr float kRockAngle = 10;
    static constexpr float kJuiceDuration = 4;
    static constexpr uint8_t kSwitchPressed = 254;

    // The station's juicer, through a checked cast; a missing one is logged.
    static SaunaZhaZhiView* findIn(eng::Node* station);

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addJumpAction();
    // Drops the chosen fruit into the jug from above.
    void addShuiGuo();
    void changeStep(SAUNA_STEP step);
    void addZhaZhiAction();

    SAUNA_STEP getStep() const { return step_; }

  private:
    SaunaView* getStation() const;

    SAUNA_STEP step_ = SAUNA_STEP_START;
    eng::Vec2 jugHome_;
    eng::Vec2 fruitHome_;
};
