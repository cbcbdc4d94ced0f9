#pragma once

#include "engine/base/Types.h"
#include "framework/toolkit/LumoToolView.h"
#include "framework/toolkit/ToolTable.h"
#include "stations/sauna_spa/SPAView.h"

// The spa's tool bar: five tools in "tool1" (shower, towel, scrub, big towel, massage hand) and
// the stone tray "tool2". Only the current step's tool can be dragged; its tip acts on the bed's
// nodes under it, paints the back, and the release (or, for the big towel and the hand, the move)
// decides whether the step is complete. The station is its parent.
class SPAToolView : public LumoToolView {
  public:
    static constexpr float kSquashPause = 0.5f;
    static constexpr int kTrayTags = 6;
    static constexpr float kFadeDuration = 0.5f;
    static constexpr int kPaintRadius = 50;
    static constexpr float kSprayRotation = -20;
    static constexpr float kDripScale = 0.5f;

    SPAToolView();

    void onRun() override;
    bool onToolDropBegan(eng::Touch* touch) override;
    void onToolDropMoved(eng::Touch* touch) override;
    void onToolDropEnded(eng::Touch* touch) override;
    // The spa leaving mid-shower: the spray's loop stops with the drag.
    void onDropCancelled() override;

    // Sets the bar up for `step` (every step but the last).
    void changeStep(SPA_STEP step);
    // The tray's stones squash at random, one tag every 0.5 s, until a stone is dragged.
    void onShitouAction();

    // The working point of the current drag for a finger at `touchPoint`; the finger itself
    // without a drag.
    eng::Vec2 getTipPoint(const eng::Vec2& touchPoint) const;
    // "tool1" (the tools) or "tool2" (the stone tray).
    eng::Node* getGroup(const char* name) const;

  private:
    SPAView* getSpa() const;
    void onShowerMoved(SPAView* spa, const eng::Vec2& tip);
    void onTowelMoved(SPAView* spa, const eng::Vec2& tip);
    void onScrubMoved(SPAView* spa, const eng::Vec2& tip, const eng::Vec2& finger);
    void onBigTowelMoved(SPAView* spa, const eng::Vec2& tip);
    void onHandMoved(SPAView* spa, const eng::Vec2& tip);
    void onStoneMoved(SPAView* spa, const eng::Vec2& tip);

    ToolTable tools_;
};
