#pragma once

#include "engine/base/WeakPtr.h"
#include "framework/toolkit/LumoDropView.h"

class SaunaToolView;

// The sauna's steps; 0 only precedes the first one.
enum SAUNA_STEP : int {
    SAUNA_STEP_START = 0,
    SAUNA_STEP_ROBE = 1,
    SAUNA_STEP_STOVE = 2,
    SAUNA_STEP_BUCKET = 3,
    SAUNA_STEP_LADLE = 4,
    SAUNA_STEP_CUP = 5,
    SAUNA_STEP_JUICER = 6,
    SAUNA_STEP_FRUIT = 7,
    SAUNA_STEP_JUG_BACK = 8,
    SAUNA_STEP_SWITCH = 9,
    SAUNA_STEP_POUR_JUICE = 10,
    SAUNA_STEP_LADLE_AGAIN = 11,
    SAUNA_STEP_DRINK = 12,
    SAUNA_STEP_DONE = 13,
};

// The sauna station: the girl is dressed in a robe, stones are heated and a lotion poured, water
// is ladled onto the stones, juice is made in the juicer and poured into a cup, water is ladled
// again and the girl drinks. The tool bar, the stove and bucket pop-ups and the juicer are its
// children and call back into it; its step is the one the whole station follows.
class SaunaView : public LumoDropView {
  public:
    static constexpr float kFirstStepDelay = 1.5f;
    static constexpr float kPopupOpenDuration = 0.5f;
    static constexpr float kPourDuration = 2;
    static constexpr float kJuicerSlideDuration = 0.5f;
    static constexpr float kJuiceSettleDelay = 4;
    static constexpr float kDrinkDuration = 1;
    static constexpr float kAfterDrinkDelay = 0.5f;
    static constexpr float kEyeOpen = 2;
    static constexpr float kEyeClosed = 0.1f;
    static constexpr int kStagePoints = 10;
    // Above the juicer, so the fruit picker keeps its touches.
    static constexpr int kRaisedToolBarZ = 10;

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // The station's pictures of the choices kept in LumoData.
    void addLuZi();
    void addShui();
    void addBeiZi();
    void addYiFu();
    void onEye();

    // Enters `step` when it lies after the current one; an earlier or the same step is ignored.
    void changeStep(SAUNA_STEP step);
    SAUNA_STEP getStep() const { return step_; }
    SaunaToolView* getToolView() const { return toolView_.get(); }

    // Water on the stones, juice into the cup, drinking.
    void addDaoShuiAction();
    void addDaoGuoZhiAction();
    void addHeAction();

    // A node of the foreground layout by its path of names ("luzi/shitou").
    eng::Node* getUIChild(const char* path) const;

  private:
    void openPopup(LumoBaseView* popup, eng::Node* from);
    void addParticle(const char* holder, const char* file);

    SAUNA_STEP step_ = SAUNA_STEP_START;
    eng::WeakPtr<SaunaToolView> toolView_;
};
