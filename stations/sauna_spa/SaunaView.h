#pragma once

#include <vector>

#include "engine/base/WeakPtr.h"
#include "framework/toolkit/LumoDropView.h"
#include "framework/toolkit/StepMachine.h"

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

    // Enters `step` when it lies after the current one; an earlier or the same step is ignored
    // (a late request from a picker on its way out must not rewind the station).
    void changeStep(SAUNA_STEP step) { steps_.enter(step); }
    SAUNA_STEP getStep() const { return static_cast<SAUNA_STEP>(steps_.current()); }
    SaunaToolView* getToolView() const { return toolView_.get(); }

    // Water on the stones, juice into the cup, drinking.
    void addDaoShuiAction();
    void addDaoGuoZhiAction();
    void addHeAction();

  private:
    // What a step does beyond its hint.
    void onEnterStep(int step);
    void openPopup(LumoBaseView* popup, eng::Node* from);
    void addParticle(const char* holder, const char* file);
    static std::vector<StepRow> stepRows();

    eng::WeakPtr<SaunaToolView> toolView_;
    StepMachine steps_{*this, stepRows(), [this](int step) { onEnterStep(step); }};
};
