#pragma once

#include <string>

#include "engine/base/Types.h"
#include "engine/base/WeakPtr.h"
#include "framework/toolkit/StepMachine.h"
#include "framework/views/LumoBaseView.h"

class SPAToolView;

// The spa's steps, in the order they are played.
enum SPA_STEP : int {
    SPA_STEP_START = 1,  // before the first step
    SPA_STEP_SHOWER = 2,
    SPA_STEP_TOWEL_DRY = 3,
    SPA_STEP_SCRUB = 4,
    SPA_STEP_TOWEL_CLEAN = 5,
    SPA_STEP_BIG_TOWEL = 6,
    SPA_STEP_TAP_TOWEL = 7,
    SPA_STEP_MASSAGE = 8,
    SPA_STEP_SWIPE_TOWEL = 9,
    SPA_STEP_TAP_SHOULDER = 10,
    SPA_STEP_STONES = 11,
    SPA_STEP_TIMER = 12,
    SPA_STEP_STONES_OFF = 13,
    SPA_STEP_DONE = 14,
};

// The spa station: the girl's back on the bed "chuang" is showered, dried, scrubbed, cleaned,
// covered, tapped, massaged, uncovered, tapped on the shoulders, laid with stones and freed of
// them again. Progress lives in the step number and in the opacities of the bed's nodes; the tool
// bar does every drag, the station the taps and the swipe, two pop-ups the shoulder tapping and
// the stone picking.
class SPAView : public LumoBaseView {
  public:
    static constexpr float kFirstStepDelay = 1.5f;
    static constexpr float kZoomScale = 1.3f;
    static constexpr float kZoomDuration = 0.2f;
    static constexpr float kMassageDuration = 2;
    static constexpr float kTimerDuration = 2.9f;
    static constexpr float kSwipeDistance = 100;
    static constexpr float kSwipeHintLength = 340;
    static constexpr float kSlideDistance = 680;
    static constexpr float kSlideDuration = 0.5f;
    static constexpr float kStoneSink = 100;
    static constexpr float kStoneOffDuration = 0.5f;
    static constexpr int kStoneOffZOrder = 100;

    // The back's picture and its scrubbed look, of one size.
    static constexpr const char* kBackPicture = "2/1/bei0.png";
    static constexpr const char* kScrubPicture = "2/1/bei1.png";

    SPAView();

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void onEye();
    // Moves on to `step`; the current step and earlier ones change nothing.
    void changeStep(SPA_STEP step);
    // Zooms the bed in while a tool is dragged over it, and back.
    void onFangDa(bool big);
    void addAnMoAction();
    void addBiaoAction();

    SPA_STEP getCurrentStep() const { return static_cast<SPA_STEP>(steps_.current()); }
    SPAToolView* getToolView() const { return toolView_.get(); }
    // A node of the bed by its path below "chuang" ("shui", "ren/ren/yanpi").
    eng::Node* getBedNode(const std::string& path) const { return findUINode("chuang/" + path); }

  private:
    void onEnterStep(SPA_STEP step);
    void onTowelReleased(const eng::Vec2& at);
    void onStoneReleased(eng::Node* stone);

    StepMachine steps_;
    eng::WeakPtr<SPAToolView> toolView_;
    eng::Vec2 swipeStart_;
    bool towelSliding_ = false;
};
