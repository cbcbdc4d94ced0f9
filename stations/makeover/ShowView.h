#pragma once

#include "engine/base/Types.h"
#include "stations/makeover/SaveFaceView.h"

// The show's screen: the finished look on a stage with celebration particles, the
// you-may-also-like panel, and a drum-roll of flickering grade pictures ending in a grade from 1
// to 4 that is shown, never stored. The girl can be dragged and tapped to mirror her.
class ShowView : public SaveFaceView {
  public:
    static constexpr float kPanelDelay = 1.3f;
    static constexpr float kParticleInterval = 3;
    static constexpr float kGradeDelay = 1.5f;
    static constexpr int kFlickers = 26;
    static constexpr float kFlickerInterval = 0.1f;
    // A release this close to the touch's start, in whole units on both axes, is a tap.
    static constexpr int kTapSlack = 10;

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    // Leaving ends the drum-roll too, also on a switch without the overlay.
    void onExit() override;

    // The light rays, the grade group shown, the looping drum-roll and the flickers, the last
    // step of which is the final grade.
    void addPingFenAction();
    // The score of the look drawn anew and its grade shown, pulsing.
    void addPingFen();
    // The grade a score earns.
    static int gradeForScore(int score);

  private:
    void addParticle();
    // Shows the grade pictures tagged `tag` (only the last of them when lastOnly) and hides the
    // others; returns the last one shown, or null.
    eng::Node* showGrade(int tag, bool lastOnly);

    eng::Vec2 touchBegan_;
    eng::Vec2 touchLast_;
};
