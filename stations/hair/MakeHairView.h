#pragma once

#include "engine/base/WeakPtr.h"
#include "framework/toolkit/StepMachine.h"
#include "framework/views/LumoBaseView.h"

class MakeHairMakeToolView;
class MakeHairToolView;

// Steps of the hair salon. Each of 2 to 42 lights one tool of the style bar; the style bars
// enter them in increasing order through MakeHairView::changeStep.
enum MAKE_HAIR_STEP : int {
    MAKE_HAIR_NONE = 0,
    MAKE_HAIR_CUT = 2,
    // Style 1: the curler, three big-curler strokes, the dryer and the setting spray.
    MAKE_HAIR_1_CURL = 3,
    MAKE_HAIR_1_BIG_CURL_1 = 4,
    MAKE_HAIR_1_BIG_CURL_2 = 5,
    MAKE_HAIR_1_BIG_CURL_3 = 6,
    MAKE_HAIR_1_DRY = 7,
    MAKE_HAIR_1_SPRAY = 8,
    // Style 2: comb, big comb, the small ornaments, the big ornament.
    MAKE_HAIR_2_COMB = 9,
    MAKE_HAIR_2_BIG_COMB = 10,
    MAKE_HAIR_2_SMALL_ORNAMENTS = 11,
    MAKE_HAIR_2_BIG_ORNAMENT = 12,
    // Style 3: comb, five big-comb strokes, the clips.
    MAKE_HAIR_3_COMB = 13,
    MAKE_HAIR_3_BIG_COMB_1 = 14,
    MAKE_HAIR_3_BIG_COMB_5 = 18,
    MAKE_HAIR_3_CLIPS = 19,
    // Style 4: comb, five big-comb strokes.
    MAKE_HAIR_4_COMB = 20,
    MAKE_HAIR_4_BIG_COMB_1 = 21,
    MAKE_HAIR_4_BIG_COMB_5 = 25,
    // Style 5: dye, comb, five big-comb strokes, the curler, four big-curler strokes.
    MAKE_HAIR_5_DYE = 26,
    MAKE_HAIR_5_COMB = 27,
    MAKE_HAIR_5_BIG_COMB_1 = 28,
    MAKE_HAIR_5_BIG_COMB_5 = 32,
    MAKE_HAIR_5_CURL = 33,
    MAKE_HAIR_5_BIG_CURL_1 = 34,
    MAKE_HAIR_5_BIG_CURL_4 = 37,
    // Style 6: comb, three big-comb strokes, the flower ornaments.
    MAKE_HAIR_6_COMB = 38,
    MAKE_HAIR_6_BIG_COMB_1 = 39,
    MAKE_HAIR_6_BIG_COMB_3 = 41,
    MAKE_HAIR_6_FLOWERS = 42,
    MAKE_HAIR_DONE = 43,
};

// The hair salon: the picker 1.5 s after the start, washing with the washing bar, then the cut
// and the chosen style's steps on that style's bar, and the stage-complete pop-up at the end.
// Only the chosen style leaves the station (LumoData's DressTouFa); the rest lives in its nodes.
class MakeHairView : public LumoBaseView {
  public:
    static constexpr int kStyleCount = 6;
    // Nodes of "3.csb" that the station and its bars share.
    static constexpr const char* kGirl = "ren";
    static constexpr const char* kLongHair = "ren/toufa";
    static constexpr const char* kFrizz = "ren/luanfa";
    static constexpr const char* kWater = "shui";
    static constexpr const char* kWetHair = "shi";
    static constexpr const char* kFoam = "paopao";
    static constexpr const char* kCutPath = "tishi";
    static constexpr float kPickerDelay = 1.5f;
    static constexpr float kFlightDuration = 1.0f;
    static constexpr float kSpinHalf = 0.3f;
    static constexpr float kBarSlide = 0.5f;
    static constexpr float kFadeDuration = 0.5f;
    static constexpr float kFoamReturn = 0.6f;
    static constexpr float kFoamDrop = 50;
    static constexpr float kZoomDuration = 0.2f;
    static constexpr float kZoomScale = 1.3f;

    void onRun() override;
    // The flight's and the cut's loop sounds end with the station, also when it leaves early.
    void onExit() override;
    // Next ends the washing phase first; only later does it lead on to the map.
    bool onNextPressed() override;

    // Flies the chosen style's picture into the corner slot; the picker calls it once it closed.
    void addSelectHairAction();
    // Ends the washing phase and slides in the chosen style's bar at the cut. Does nothing until
    // a style has been confirmed, so no bar is built for a style the player may still change.
    void addMake();
    // Enters a later step; the current step or an earlier one changes nothing.
    void changeStep(MAKE_HAIR_STEP step);
    MAKE_HAIR_STEP getMakeStep() const { return static_cast<MAKE_HAIR_STEP>(steps_.current()); }
    void onFangDa(bool zoom);
    // The hair node of the current style bar's style (of the chosen style before there is one).
    eng::Node* getTouFa();
    eng::Node* getTouFa(int style);

    // DressTouFa, or 1 when it lies outside the six styles.
    static int getChosenStyle();
    // Whether the picker has been closed with "sure".
    bool getIsStyleChosen() const { return isStyleChosen_; }
    // Foam under the shower, or left when washing ends: fades out while sliding down, then goes
    // back to its place at opacity 1. Bubble particles go at once.
    static void onRinseFoam(eng::Node* piece);

    eng::WeakPtr<MakeHairToolView> washToolView;
    eng::WeakPtr<MakeHairMakeToolView> makeToolView;
    bool isMake = false;

  private:
    void onOpenPicker();
    void onEnterStep(MAKE_HAIR_STEP step);
    MakeHairMakeToolView* createStyleBar(int style);

    bool isStyleChosen_ = false;
    StepMachine steps_{
        *this, {}, [this](int step) { onEnterStep(static_cast<MAKE_HAIR_STEP>(step)); }};
};
